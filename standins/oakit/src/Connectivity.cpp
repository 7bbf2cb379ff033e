// Nets, terminals, pins and instance terminals.
#include "DesignState.h"

namespace OpenAccess_4 {

using namespace oakit;

namespace {

// Maps the kind of name to the net type that getType reports. Any name kind not listed here,
// scalar names included, gives a scalar net.
oaTypeEnum netTypeOf(const oaName &name)
{
    switch (name.getType()) {
    case oacVectorBitNameType: return oacBusNetBitType;
    case oacVectorNameType: return oacBusNetType;
    case oacBundleNameType: return oacBundleNetType;
    default: return oacScalarNetType;
    }
}

// Uses the same name-kind mapping as the switch in oaTerm::create, so a terminal's getType agrees
// with the concrete class it was created as.
oaTypeEnum termTypeOf(const oaName &name)
{
    switch (name.getType()) {
    case oacVectorBitNameType: return oacBusTermBitType;
    case oacVectorNameType: return oacBusTermType;
    case oacBundleNameType: return oacBundleTermType;
    default: return oacScalarTermType;
    }
}

// Used only to put names into error messages.
QString nameText(const oaName &name) { return oaString(name.text()).text(); }

template <class N>
N *makeNet(oaBlock *block, const oaName &name, const oaSigType &sigType, oaBoolean isGlobal)
{
    // The steps run in this order: the design must be writable and the block loaded before the
    // name index is read, or a name already on file could be missed.
    kitCall();
    DesignState &s = writableDesignOf(block);
    ensureLoaded(block);
    if (name.getType() == oacEmptyNameType)
        fail(QStringLiteral("a net needs a name"));
    BlockState &b = block->state();
    // A net found under this key that is no longer valid does not block the name; the insert below
    // replaces its index entry.
    if (oaNet *old = b.netsByName.value(nameKey(name), nullptr); old && old->isValid())
        fail(QStringLiteral("a net named \"%1\" exists already in %2").arg(nameText(name), s.label()));
    // The block state adopts the new object; the raw pointer it returns is what the net list and
    // name index hold.
    N *net = b.adopt(std::make_unique<N>(), block);
    net->name = name;
    net->sigType = sigType;
    net->global = isGlobal;
    // The net goes both into the block's ordered list and into the name index; find looks only at
    // the index.
    b.nets.push_back(net);
    b.netsByName.insert(nameKey(name), net);
    return net;
}

template <class T>
T *makeTerm(oaNet *net, const oaName &name, const oaTermType &termType)
{
    kitCall();
    // The net is checked first because the block, and with it the design check, comes from the
    // net.
    if (!net || !net->isValid())
        fail(QStringLiteral("a terminal needs a valid net"));
    oaBlock *block = net->block;
    DesignState &s = writableDesignOf(block);
    ensureLoaded(block);
    if (name.getType() == oacEmptyNameType)
        fail(QStringLiteral("a terminal needs a name"));
    BlockState &b = block->state();
    if (oaTerm *old = b.termsByName.value(nameKey(name), nullptr); old && old->isValid())
        fail(QStringLiteral("a terminal named \"%1\" exists already in %2").arg(nameText(name), s.label()));
    // The widths must match. For example, a 4-bit vector name on a scalar net fails with "has 4
    // bits but net … has 1".
    if (name.getNumBits() != net->getNumBits())
        fail(QStringLiteral("terminal \"%1\" has %2 bits but net \"%3\" has %4")
                 .arg(nameText(name))
                 .arg(name.getNumBits())
                 .arg(nameText(net->name))
                 .arg(net->getNumBits()));
    T *term = b.adopt(std::make_unique<T>(), block);
    term->name = name;
    term->termType = termType;
    term->net = net;
    // The link runs both ways: net->terms lets oaNet::destroy reach this terminal, and term->net
    // is what getNet returns.
    net->terms.push_back(term);
    b.terms.push_back(term);
    b.termsByName.insert(nameKey(name), term);
    return term;
}

} // namespace

// --- nets -----------------------------------------------------------------------------------------

oaNet *oaNet::create(oaBlock *block, const oaName &name, const oaSigType &sigType, oaBoolean isGlobal,
                     const oaBlockDomainVisibility &)
{
    // The name's kind picks the concrete class, using the same mapping as netTypeOf, so getType
    // matches the class created.
    switch (name.getType()) {
    case oacVectorBitNameType: return makeNet<oaBusNetBit>(block, name, sigType, isGlobal);
    case oacVectorNameType: return makeNet<oaBusNet>(block, name, sigType, isGlobal);
    case oacBundleNameType: return makeNet<oaBundleNet>(block, name, sigType, isGlobal);
    default: return makeNet<oaScalarNet>(block, name, sigType, isGlobal);
    }
}

oaNet *oaNet::find(const oaBlock *block, const oaName &name)
{
    kitCall();
    // Lookup needs only an open design, not a writable one. ensureLoaded takes a non-const block,
    // hence the const_cast.
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    oaNet *net = block->state().netsByName.value(nameKey(name), nullptr);
    // An index entry whose net is no longer valid is treated as absent.
    return net && net->isValid() ? net : nullptr;
}

oaType oaNet::getType() const { return netTypeOf(name); }

void oaNet::getName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    name.get(ns, out);
}

oaCollection<oaTerm> oaNet::getTerms(oaUInt4) const
{
    kitCall();
    // The filter-flags argument is ignored.
    return oaCollection<oaTerm>(&terms);
}

oaCollection<oaInstTerm> oaNet::getInstTerms(oaUInt4) const
{
    kitCall();
    return oaCollection<oaInstTerm>(&instTerms);
}

void oaNet::setGlobal(oaBoolean on)
{
    kitCall();
    // writableDesignOf is called only to require a writable design; its result is not used.
    writableDesignOf(block);
    global = on;
}

void oaNet::setSigType(const oaSigType &type)
{
    kitCall();
    writableDesignOf(block);
    sigType = type;
}

oaCollection<oaNet> oaNet::getSingleBitMembers()
{
    kitCall();
    openDesignOf(block);
    const oaUInt4 n = getNumBits();
    // A net of fewer than two bits is its own single member. For example, a scalar net or a bus
    // bit returns a collection holding just itself.
    if (n < 2)
        return oaCollection<oaNet>(std::vector<oaNet *>{this});
    // The bits are built once and cached in bits; later calls return the cached list.
    if (bits.empty()) {
        // Bit nets that do not exist yet are made for the multi-bit net (not listed by the block).
        BlockState &b = block->state();
        for (oaUInt4 i = 0; i < n; ++i) {
            // For each index, an existing live net with that bit's name is reused, so a bus and
            // separately created bit nets share the same objects.
            const oaName bitName = name.getBit(i);
            oaNet *bit = b.netsByName.value(nameKey(bitName), nullptr);
            if (!bit || !bit->isValid()) {
                // New bit nets copy the bus's current signal type and global flag. Later
                // setSigType or setGlobal calls on the bus do not reach them.
                bit = b.adopt(std::make_unique<oaBusNetBit>(), block);
                bit->name = bitName;
                bit->sigType = sigType;
                bit->global = global;
                // The bit nets are entered in the name index, so oaNet::find and makeNet see them,
                // but they are not added to b.nets.
                b.netsByName.insert(nameKey(bitName), bit);
            }
            bits.push_back(bit);
        }
    }
    return oaCollection<oaNet>(&bits);
}

oaNet *oaNet::getBit(oaUInt4 bit)
{
    kitCall();
    // For a net of fewer than two bits only index 0 exists, and it names the net itself.
    if (getNumBits() < 2)
        return bit == 0 ? this : nullptr;
    // This call is made for its effect of filling bits. For an 8-bit bus, getBit(7) is the last
    // bit and getBit(8) gives nullptr.
    getSingleBitMembers();
    return bit < bits.size() ? bits[bit] : nullptr;
}

void oaNet::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the net was destroyed already"));
    writableDesignOf(block);
    // Terminals are destroyed along with the net, which in turn destroys their pins. Instance
    // terminals are only disconnected and stay valid.
    for (oaTerm *term : terms)
        if (term->isValid())
            term->destroy();
    for (oaInstTerm *it : instTerms)
        it->net = nullptr;
    // Removing the key frees the name for a later create.
    block->state().netsByName.remove(nameKey(name));
    markDead();
}

oaBusNetBit *oaBusNetBit::create(oaBlock *block, const oaScalarName &baseName, oaUInt4 bit, const oaSigType &sigType,
                                 oaBoolean isGlobal, const oaBlockDomainVisibility &)
{
    // Builds the bit's name in the native name space from the base name and the bit index, then
    // creates the net through makeNet like any other net.
    return makeNet<oaBusNetBit>(block, oaName(oaVectorBitName(oaNativeNS(), baseName, bit)), sigType, isGlobal);
}

oaBundleNet *oaBundleNet::create(oaBlock *block, const oaBundleName &name, const oaSigType &sigType,
                                 oaBoolean isGlobal, const oaBlockDomainVisibility &)
{
    return makeNet<oaBundleNet>(block, oaName(name), sigType, isGlobal);
}

oaNet *oaBundleNet::find(const oaBlock *block, const oaBundleName &name)
{
    oaNet *net = oaNet::find(block, oaName(name));
    // A net of a non-bundle type is accepted only when the bundle name has a single member.
    return net && (net->getType() == oacBundleNetType || name.getNumMembers() == 1) ? net : nullptr;
}

// --- terminals ------------------------------------------------------------------------------------

oaTerm *oaTerm::create(oaNet *net, const oaName &name, const oaTermType &termType, const oaBlockDomainVisibility &)
{
    switch (name.getType()) {
    case oacVectorBitNameType: return makeTerm<oaBusTermBit>(net, name, termType);
    case oacVectorNameType: return makeTerm<oaBusTerm>(net, name, termType);
    case oacBundleNameType: return makeTerm<oaBundleTerm>(net, name, termType);
    default: return makeTerm<oaScalarTerm>(net, name, termType);
    }
}

oaTerm *oaTerm::find(const oaBlock *block, const oaName &name)
{
    kitCall();
    openDesignOf(block);
    ensureLoaded(const_cast<oaBlock *>(block));
    // Works the same way as oaNet::find: it needs only an open design, and an entry that is no
    // longer valid counts as missing.
    oaTerm *term = block->state().termsByName.value(nameKey(name), nullptr);
    return term && term->isValid() ? term : nullptr;
}

oaType oaTerm::getType() const { return termTypeOf(name); }

void oaTerm::getName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    name.get(ns, out);
}

oaNet *oaTerm::getNet(oaBoolean) const
{
    kitCall();
    // The flag is ignored. A net destroyed after the terminal was made gives nullptr.
    return net && net->isValid() ? net : nullptr;
}

oaCollection<oaPin> oaTerm::getPins() const
{
    kitCall();
    return oaCollection<oaPin>(&pins);
}

void oaTerm::setTermType(const oaTermType &type)
{
    kitCall();
    writableDesignOf(block);
    termType = type;
}

void oaTerm::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the terminal was destroyed already"));
    writableDesignOf(block);
    // Pins are destroyed before the terminal itself is marked dead.
    for (oaPin *pin : pins)
        if (pin->isValid())
            pin->destroy();
    // Removing the key lets a new terminal take this name.
    block->state().termsByName.remove(nameKey(name));
    markDead();
}

oaBusTermBit *oaBusTermBit::create(oaNet *net, const oaScalarName &baseName, oaUInt4 bit, const oaTermType &termType,
                                   const oaBlockDomainVisibility &)
{
    // Builds the name the same way oaBusNetBit::create does, then creates the terminal through
    // makeTerm.
    return makeTerm<oaBusTermBit>(net, oaName(oaVectorBitName(oaNativeNS(), baseName, bit)), termType);
}

oaBundleTerm *oaBundleTerm::create(oaNet *net, const oaBundleName &name, const oaTermType &termType,
                                   const oaBlockDomainVisibility &)
{
    return makeTerm<oaBundleTerm>(net, oaName(name), termType);
}

oaTerm *oaBundleTerm::find(const oaBlock *block, const oaBundleName &name)
{
    oaTerm *term = oaTerm::find(block, oaName(name));
    // Same acceptance rule as oaBundleNet::find, applied to terminals.
    return term && (term->getType() == oacBundleTermType || name.getNumMembers() == 1) ? term : nullptr;
}

// --- pins -----------------------------------------------------------------------------------------

oaPin *oaPin::create(oaTerm *term, oaUInt4 accessDir)
{
    // An unnamed pin takes its terminal's name.
    return create(term, term && term->isValid() ? oaString(term->name.text()) : oaString(), accessDir);
}

// The access-direction argument is ignored here. Pin names are checked only among the live pins of
// this one terminal.
oaPin *oaPin::create(oaTerm *term, const oaString &name, oaUInt4)
{
    kitCall();
    if (!term || !term->isValid())
        fail(QStringLiteral("a pin needs a valid terminal"));
    writableDesignOf(term->block);
    // Empty names skip the duplicate check, so a terminal can hold any number of unnamed pins.
    for (const oaPin *p : term->pins)
        if (p->isValid() && p->name == name && !name.isEmpty())
            fail(QStringLiteral("terminal \"%1\" has a pin named \"%2\" already")
                     .arg(nameText(term->name), name.text()));
    // The pin belongs to the terminal's block and is listed both on the terminal and in the block.
    oaPin *pin = term->block->state().adopt(std::make_unique<oaPin>(), term->block);
    pin->name = name;
    pin->term = term;
    term->pins.push_back(pin);
    term->block->state().pins.push_back(pin);
    return pin;
}

oaPin *oaPin::find(const oaTerm *term, const oaString &name)
{
    kitCall();
    if (!term || !term->isValid())
        fail(QStringLiteral("no valid terminal given"));
    // Returns the first live pin whose name matches, in creation order. An empty name finds the
    // first unnamed pin.
    for (oaPin *p : term->pins)
        if (p->isValid() && p->name == name)
            return p;
    return nullptr;
}

oaCollection<oaPinFig> oaPin::getFigs() const
{
    kitCall();
    return oaCollection<oaPinFig>(&figs);
}

void oaPin::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the pin was destroyed already"));
    writableDesignOf(block);
    // Figures are detached rather than destroyed: each one's pin pointer is cleared and the list
    // is emptied.
    for (oaPinFig *fig : figs)
        fig->pin = nullptr;
    figs.clear();
    markDead();
}

// --- instance terminals -----------------------------------------------------------------------

oaInstTerm *oaInstTerm::create(oaNet *net, oaInst *inst, const oaName &termName, const oaBlockDomainVisibility &)
{
    kitCall();
    if (!inst || !inst->isValid())
        fail(QStringLiteral("an instance terminal needs a valid instance"));
    // A null net is allowed and gives an unconnected instance terminal. A net that is given must
    // be valid and in the instance's block.
    if (net && (!net->isValid() || net->block != inst->block))
        fail(QStringLiteral("the net is not in the instance's block"));
    if (termName.getType() == oacEmptyNameType)
        fail(QStringLiteral("an instance terminal needs a terminal name"));
    writableDesignOf(inst->block);
    // Each terminal name may be connected at most once per instance. Dead instance terminals do
    // not count, so a name frees up once its instance terminal is destroyed.
    for (const oaInstTerm *it : inst->instTerms)
        if (it->isValid() && it->termName == termName)
            fail(QStringLiteral("terminal \"%1\" of instance \"%2\" is connected already")
                     .arg(nameText(termName), nameText(inst->name)));
    oaInstTerm *it = inst->block->state().adopt(std::make_unique<oaInstTerm>(), inst->block);
    it->inst = inst;
    it->net = net;
    it->termName = termName;
    inst->instTerms.push_back(it);
    // Only connected instance terminals are listed on a net.
    if (net)
        net->instTerms.push_back(it);
    return it;
}

oaInstTerm *oaInstTerm::create(oaNet *net, oaInst *inst, oaTerm *term, const oaBlockDomainVisibility &visibility)
{
    // kitCall runs here only on the failing path; the other path reaches the name-taking create,
    // which calls kitCall itself.
    if (!term || !term->isValid()) {
        kitCall();
        fail(QStringLiteral("no valid terminal given"));
    }
    // Only the terminal's name is used; the terminal object itself is not stored.
    return create(net, inst, term->name, visibility);
}

oaNet *oaInstTerm::getNet(oaBoolean) const
{
    kitCall();
    // The net pointer is null both for an unconnected instance terminal and after its net was
    // destroyed, since oaNet::destroy clears it.
    return net && net->isValid() ? net : nullptr;
}

void oaInstTerm::getTermName(const oaNameSpace &ns, oaString &out) const
{
    kitCall();
    termName.get(ns, out);
}

void oaInstTerm::destroy()
{
    kitCall();
    if (!isValid())
        fail(QStringLiteral("the instance terminal was destroyed already"));
    writableDesignOf(block);
    // The instance terminal is only marked dead. It stays in the instance's and the net's lists,
    // and validity checks such as create's duplicate test pass over it.
    markDead();
}

} // namespace OpenAccess_4
