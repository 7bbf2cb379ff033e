// For the time of a script run, file descriptor 0 of the process reads as empty.
#pragma once

namespace sb {

// While an object lives, file descriptor 0 is /dev/null: whatever a script reaches of it (sys.__stdin__,
// os.read(0, ...), the standard input a child process inherits) ends at once instead of waiting on the
// host's terminal or pipe, and no byte of the host's own input is taken. The host's descriptor is kept
// aside and put back, with its flags, when the object goes, however the run ended. Runs may overlap (on
// other threads, or a run inside a run): the first to begin shields, the last to end restores. A thread
// the script leaves running sees the host's input again after that.
class EmptyStandardInput
{
public:
    EmptyStandardInput();
    ~EmptyStandardInput();
    EmptyStandardInput(const EmptyStandardInput &) = delete;
    EmptyStandardInput &operator=(const EmptyStandardInput &) = delete;
};

} // namespace sb
