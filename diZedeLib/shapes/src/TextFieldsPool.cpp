// Text fields in shared blocks: a decoded list's texts are one allocation, not one each.
#include <diZedeLib/shapes/ShapeRecord.h>

#include <diZedeLib/LargePages.h>

#include <cstdlib>
#include <new>

namespace oa {

namespace {

using Slot = TextFieldsSlot;

static_assert(sizeof(TextFieldsBlock) % alignof(Slot) == 0, "slots follow the block's head aligned");

Slot *slotsOf(TextFieldsBlock *block) { return reinterpret_cast<Slot *>(block + 1); }

// A block of room for n slots, none made yet, held by one reference.
TextFieldsBlock *newBlock(qsizetype n)
{
    const size_t bytes = sizeof(TextFieldsBlock) + sizeof(Slot) * size_t(n);
    void *room = std::malloc(bytes);
    if (!room)
        throw std::bad_alloc();
    adviseLargePages(room, qint64(bytes));
    TextFieldsBlock *block = new (room) TextFieldsBlock;
    block->ref.storeRelaxed(1);
    return block;
}

} // namespace

void TextFieldsRef::freeBlock(TextFieldsBlock *block) noexcept
{
    Slot *made = slotsOf(block);
    for (qint32 i = 0; i < block->made; ++i)
        made[i].~Slot();
    block->~TextFieldsBlock();
    std::free(block);
}

TextFields &TextFieldsRef::edit()
{
    if (m_slot && m_slot->block->ref.loadRelaxed() == 1)
        return *m_slot; // no other handle points into the block
    TextFieldsPool own(1);
    TextFieldsRef copy;
    TextFields &fields = own.take(copy);
    if (m_slot)
        fields = *static_cast<const TextFields *>(m_slot);
    *this = std::move(copy);
    return fields;
}

void TextFieldsPool::reset(qsizetype expected)
{
    if (m_block && !m_block->ref.deref())
        TextFieldsRef::freeBlock(m_block);
    m_block = nullptr;
    m_next = m_end = nullptr;
    m_expected = expected;
}

TextFields &TextFieldsPool::take(TextFieldsRef &into)
{
    if (m_next == m_end) {
        // The first block holds what was expected; more come in blocks of an eighth of that.
        const qsizetype n = !m_block ? qMax<qsizetype>(m_expected, 1) : qMax<qsizetype>(m_expected / 8, 64);
        TextFieldsBlock *block = newBlock(n);
        reset(m_expected);
        m_block = block;
        m_next = slotsOf(block);
        m_end = m_next + n;
    }
    Slot *slot = new (m_next) Slot;
    slot->block = m_block;
    ++m_block->made;
    ++m_next;
    m_block->ref.ref();
    into = TextFieldsRef();
    into.m_slot = slot;
    return *slot;
}

} // namespace oa
