// H<K>: the handle of one host object inside a Python object of a host-object class of kind K.
#pragma once

namespace sb {

using HostDeleter = void (*)(void *);

// Whether the calling thread is the host's (or no host has handed its table over yet). Defined with
// the host table.
bool onHostThread();

// Moved, never copied, so at most one handle owns a host object. Destroying an owned handle frees the
// host object through the deleter that the host table held when the handle was made.
template <int K>
struct H
{
    void *hostObject = nullptr;
    bool owned = false;
    HostDeleter deleter = nullptr;

    H() = default;
    H(void *object, bool isOwned, HostDeleter del) : hostObject(object), owned(isOwned), deleter(del) {}
    H(H &&other) noexcept : hostObject(other.hostObject), owned(other.owned), deleter(other.deleter)
    {
        other.forget();
    }
    H &operator=(H &&other) noexcept
    {
        if (this != &other) {
            release();
            hostObject = other.hostObject;
            owned = other.owned;
            deleter = other.deleter;
            other.forget();
        }
        return *this;
    }
    H(const H &) = delete;
    H &operator=(const H &) = delete;
    ~H() { release(); }

private:
    void release()
    {
        // An object collected on a thread the script started is left to the host: freeing it there
        // would call the host from a thread it does not expect.
        if (owned && deleter && hostObject && onHostThread())
            deleter(hostObject);
        forget();
    }
    void forget()
    {
        hostObject = nullptr;
        owned = false;
        deleter = nullptr;
    }
};

} // namespace sb
