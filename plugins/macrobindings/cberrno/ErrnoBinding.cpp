// cberrno: the calling thread's errno, which every binding plug-in's C calls share, and the numbers
// of the common error codes.
#include "BindingTables.h"

#include <cerrno>

namespace {

int getErrno() { return errno; }
void setErrno(int value) { errno = value; }

} // namespace

const BindingTable &errnoBinding()
{
    static const BindingTable table{
        {"errno.h", "cerrno"},
        {
            function<getErrno>("get_errno"),
            function<setErrno>("set_errno"),
            constantMacro("EDOM", EDOM),
            constantMacro("EILSEQ", EILSEQ),
            constantMacro("ERANGE", ERANGE),
            constantMacro("EINVAL", EINVAL),
            constantMacro("ENOENT", ENOENT),
            constantMacro("ENOMEM", ENOMEM),
            constantMacro("EACCES", EACCES),
            constantMacro("EEXIST", EEXIST),
            constantMacro("EIO", EIO),
            constantMacro("EBUSY", EBUSY),
            constantMacro("EAGAIN", EAGAIN),
            constantMacro("EPIPE", EPIPE),
        }};
    return table;
}
