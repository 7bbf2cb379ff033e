// The test process's standard input replaced by a pipe that holds given bytes (its writing end closed),
// for as long as the object lives: what a script run leaves of it is what the host can still read.
#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class HostInputPipe
{
public:
    explicit HostInputPipe(const QByteArray &bytes)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        // A small text fits the pipe's buffer: the write does not wait for a reader.
        const bool written = write(ends[1], bytes.constData(), std::size_t(bytes.size())) == bytes.size();
        close(ends[1]);
        m_saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
        struct stat st {};
        m_ready = written && dup2(ends[0], 0) == 0 && fstat(0, &st) == 0;
        close(ends[0]);
        m_pipeInode = st.st_ino;
    }
    ~HostInputPipe()
    {
        if (m_saved >= 0) {
            dup2(m_saved, 0);
            close(m_saved);
        } else {
            close(0);
        }
    }
    HostInputPipe(const HostInputPipe &) = delete;
    HostInputPipe &operator=(const HostInputPipe &) = delete;

    bool ready() const { return m_ready; }

    // Descriptor 0 is still this pipe.
    bool inPlace() const
    {
        struct stat st {};
        return fstat(0, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_ino == m_pipeInode;
    }

    // What is left in the pipe, read to its end; nothing when descriptor 0 is no longer the pipe.
    QByteArray rest() const
    {
        QByteArray out;
        if (!inPlace())
            return out;
        char chunk[256];
        for (ssize_t n; (n = read(0, chunk, sizeof chunk)) > 0;)
            out.append(chunk, int(n));
        return out;
    }

private:
    int m_saved = -1;
    bool m_ready = false;
    ino_t m_pipeInode = 0;
};
