/*
 * Probes descriptors 0 to 2, fills the closed ones from /dev/null, and swaps the buffers of the
 * matching output streams. HoldStandardDescriptors must return its findings, because a filled
 * descriptor no longer looks closed; TClosedStreams acts on them.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

namespace tormola {

namespace {

bool DescriptorClosed(int Descriptor)
{
    // Only EBADF counts as closed; another fcntl failure leaves the descriptor alone.
    return fcntl(Descriptor, F_GETFD) == -1 && errno == EBADF;
}

// Opens /dev/null until it lands on Descriptor (the lowest free number).
void ReopenOnNull(int Descriptor)
{
    const int Opened = open("/dev/null", Descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // With 0 still free and 1 wanted, open returns 0, which dup2 copies to 1 before it is closed.
    if (Opened >= 0 && Opened != Descriptor) {
        dup2(Opened, Descriptor);
        close(Opened);
    }
}

}  // namespace

TClosedDescriptors HoldStandardDescriptors()
{
    TClosedDescriptors Closed;
    Closed.Input = DescriptorClosed(STDIN_FILENO);
    Closed.Output = DescriptorClosed(STDOUT_FILENO);
    Closed.Error = DescriptorClosed(STDERR_FILENO);
    // In order, so that each open takes the lowest free number.
    if (Closed.Input) ReopenOnNull(STDIN_FILENO);
    if (Closed.Output) ReopenOnNull(STDOUT_FILENO);
    if (Closed.Error) ReopenOnNull(STDERR_FILENO);
    return Closed;
}

TClosedStreams::TClosedStreams(const TClosedDescriptors& Closed, std::ostream& Out,
                               std::ostream& Err)
    : Out(Out), Err(Err)
{
    if (Closed.Output) OutBuffer = Out.rdbuf(&Refusing);
    if (Closed.Error) ErrBuffer = Err.rdbuf(&Refusing);
}

TClosedStreams::~TClosedStreams()
{
    // Restoring a buffer also clears the stream's error bits, so check for failed writes before
    // this runs.
    if (OutBuffer != nullptr) Out.rdbuf(OutBuffer);
    if (ErrBuffer != nullptr) Err.rdbuf(ErrBuffer);
}

}  // namespace tormola
