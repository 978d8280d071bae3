// The standard descriptors of a front end, made safe before it opens any
// file of its own.
//
// A program started with descriptor 0, 1 or 2 closed would get that number
// for the first file it opens, so the bench's log would receive whatever the
// program prints. HoldStandardDescriptors reopens each closed one on
// /dev/null first. A standard output or error that was closed is then
// refused as a full one is: TakeClosedStreams gives the C++ stream a buffer
// that fails every write, so that the run reports a failed write (and its
// status) instead of printing into nothing.
#pragma once

#include <iosfwd>
#include <memory>
#include <streambuf>

namespace tormola {

struct TClosedDescriptors {
    bool Input = false;
    bool Output = false;
    bool Error = false;
};

// Reopens every closed descriptor of 0, 1 and 2 on /dev/null; which ones
// were closed. Call it before anything opens a file.
TClosedDescriptors HoldStandardDescriptors();

// A stream buffer that accepts nothing: every write fails, as on a full disk.
class TRefusingStreamBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// While it lives, the standard streams whose descriptors were closed fail
// every write; their own buffers come back when it ends.
class TClosedStreams {
public:
    TClosedStreams(const TClosedDescriptors& Closed, std::ostream& Out, std::ostream& Err);
    ~TClosedStreams();
    TClosedStreams(const TClosedStreams&) = delete;
    TClosedStreams& operator=(const TClosedStreams&) = delete;

private:
    TRefusingStreamBuffer Refusing;
    std::ostream& Out;
    std::ostream& Err;
    std::streambuf* OutBuffer = nullptr;  // not owned: the stream's own
    std::streambuf* ErrBuffer = nullptr;  // not owned: the stream's own
};

}  // namespace tormola
