#include "bench_session.h"

#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

namespace tormola {

namespace {

constexpr const char* ConsolePrefix = "tormola-console: ";
constexpr const char* LinePrefix = "line ";

[[noreturn]] void ThrowErrno(const std::string& What)
{
    throw std::system_error(errno, std::generic_category(), What);
}

// "tormola-console: line 12: Start is disabled" without the program's name,
// and without the line when the caller did not run a script.
std::string NoteText(const std::string& Line, bool KeepLineNumbers)
{
    const std::string Prefix = ConsolePrefix;
    if (Line.compare(0, Prefix.size(), Prefix) != 0) return Line;
    std::string Text = Line.substr(Prefix.size());
    if (KeepLineNumbers || Text.compare(0, 5, LinePrefix) != 0) return Text;
    std::size_t I = 5;
    while (I < Text.size() && Text[I] >= '0' && Text[I] <= '9') ++I;
    if (I == 5 || Text.compare(I, 2, ": ") != 0) return Text;
    return Text.substr(I + 2);
}

}  // namespace

// -- the bench's directory --

// Directories are held open as paths only (O_PATH), so that one the process
// may enter but not list serves as well.
TWorkdir::TWorkdir(const std::string& Path)
{
    // The host process may run with a standard descriptor closed: the
    // bench's own files (this directory, the logs) never take its number.
    HoldStandardDescriptors();
    Fd = ::open(Path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) ThrowErrno(Path);
    std::error_code Ec;
    Absolute = std::filesystem::absolute(Path, Ec).lexically_normal().string();
    if (Ec) Absolute = Path;
    if (Absolute.size() > 1 && Absolute.back() == '/') Absolute.pop_back();
}

TWorkdir::~TWorkdir()
{
    if (Fd >= 0) ::close(Fd);
}

TWorkdir::TInside::TInside(const TWorkdir& Dir)
{
    Previous = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Previous < 0) ThrowErrno("the current directory");
    if (::fchdir(Dir.Fd) != 0) {
        const int Error = errno;
        ::close(Previous);
        errno = Error;
        ThrowErrno(Dir.Path());
    }
}

TWorkdir::TInside::~TInside()
{
    // The directory was open a moment ago; regaining it fails only when the
    // system takes it away, and then nothing better than staying is left.
    if (::fchdir(Previous) != 0) {}
    ::close(Previous);
}

// -- recordings --

TRecording::TRecording(std::vector<std::string> Keys, std::vector<TQuantity> Quantities,
                       std::uint64_t Every)
    : ColumnKeys(std::move(Keys)),
      Quantities(std::move(Quantities)),
      Period(Every < 1 ? 1 : Every),
      Columns(this->Quantities.size())
{
}

void TRecording::AfterTick(const TTrain& Train)
{
    if (!IsActive) return;
    if (static_cast<std::uint64_t>(Train.TickCount) % Period != 0) return;
    Times.push_back(Train.TickTime());  // as the trace files write it
    for (std::size_t I = 0; I < Quantities.size(); ++I)
        Columns[I].push_back(
            Quantities[I].Value(Train).value_or(std::numeric_limits<double>::quiet_NaN()));
}

// -- the session --

int TBenchSession::TNoteBuffer::overflow(int C)
{
    if (C == traits_type::eof()) return traits_type::not_eof(C);
    const char Char = traits_type::to_char_type(C);
    if (Char == '\n') {
        Session.AddRunnerNote(Line);
        Line.clear();
    } else {
        Line += Char;
    }
    return C;
}

std::streamsize TBenchSession::TNoteBuffer::xsputn(const char* Text, std::streamsize Count)
{
    for (std::streamsize I = 0; I < Count; ++I) overflow(traits_type::to_int_type(Text[I]));
    return Count;
}

TBenchSession::TBenchSession(const std::string& Workdir)
    : Dir(Workdir),
      ErrBuffer(*this),
      Err(&ErrBuffer),
      Form([this](const std::string& Text) {
          Notes.push_back({TNoteKind::Message, Text});
      }),
      Runner(Form, Analysis, Out, Err)
{
    // The results of `result` lines are written when the run closes, which
    // may be outside the bench's directory.
    Analysis.ResultsPath = Dir.Path() + "/" + ResultsFileName;
    // The runner notes events as its lines; here they are events, each told
    // as the bench words it.
    Form.SetEventSink([this](const TBenchEvent& Event) {
        Notes.push_back({TNoteKind::Event, Event.Text()});
    });
    const TWorkdir::TInside Inside(Dir);
    Runner.StartUp();
}

TBenchSession::~TBenchSession()
{
    // Close only closes files and writes the results by their full path, so
    // it needs no directory.
    Close();
}

void TBenchSession::Close()
{
    for (const auto& Recording : Recordings) Recording->Stop();
    Recordings.clear();
    Runner.Finish();
}

void TBenchSession::AddRunnerNote(const std::string& Line)
{
    Notes.push_back({TNoteKind::Note, NoteText(Line, KeepLineNumbers)});
}

void TBenchSession::AfterTick(const TTrain& Train)
{
    for (const auto& Recording : Recordings) {
        Recording->AfterTick(Train);
        Recording->FiguresAfterTick(Form);
    }
}

TBenchSession::TOutcome TBenchSession::RunLine(const std::string& Line, int LineNumber,
                                               bool KeepNumbers)
{
    KeepLineNumbers = KeepNumbers;
    const std::size_t NotesBefore = Notes.size();
    const bool Ran = Runner.RunLine(Line, LineNumber);
    TOutcome Outcome;
    Outcome.Refused = Runner.Refused();
    if (!Ran) Outcome.Error = Runner.Error();
    if (!Ran && Outcome.Error.Ok()) Outcome.Error = Failure(TFailure::Syntax, "script error");
    Outcome.MaxReached = !Ran && Runner.BookingFailed();
    // The error becomes the caller's exception; a refusal of the module's
    // own call becomes its result. Neither is a note as well.
    const std::string Echo = KeepNumbers ? ScriptErrorText(LineNumber, Outcome.Error.Message)
                                         : Outcome.Error.Message;
    for (std::size_t I = Notes.size(); I-- > NotesBefore;) {
        const TNote& Note = Notes[I];
        if (Note.Kind != TNoteKind::Note) continue;
        const bool IsError = !Ran && Note.Text == Echo;
        const bool IsRefusal = Outcome.Refused && !KeepNumbers &&
                               Note.Text.ends_with(" is disabled");
        if (IsError || IsRefusal) {
            Notes.erase(Notes.begin() + static_cast<std::ptrdiff_t>(I));
            break;
        }
    }
    // A line of the module's own is no line of a file.
    if (!Ran) Outcome.Error.Line = KeepNumbers ? LineNumber : 0;
    return Outcome;
}

TBenchSession::TOutcome TBenchSession::Run(const std::string& Line)
{
    const TWorkdir::TInside Inside(Dir);
    return RunLine(Line, ++LineCount, false);
}

TBenchSession::TOutcome TBenchSession::Tick(std::uint64_t Count)
{
    return RunLine("tick " + std::to_string(Count), ++LineCount, false);
}

TBenchSession::TOutcome TBenchSession::TickUntil(const std::string& Condition, std::uint64_t Count)
{
    return RunLine("tick until " + Condition + " max " + std::to_string(Count), ++LineCount, false);
}

bool TBenchSession::IsTickLine(const std::string& Line)
{
    TDirective D;
    return ParseDirective(Line, 0, D) && D.Verb == "tick";
}

std::string TBenchSession::ScriptErrorText(int LineNumber, const std::string& Error)
{
    return std::string(LinePrefix) + std::to_string(LineNumber) + ": " + Error;
}

TBenchSession::TOutcome TBenchSession::RunScriptLine(const std::string& Line, int LineNumber)
{
    if (IsTickLine(Line)) return RunLine(Line, LineNumber, true);
    const TWorkdir::TInside Inside(Dir);
    return RunLine(Line, LineNumber, true);
}

std::vector<TBenchSession::TNote> TBenchSession::TakeNotes()
{
    std::vector<TNote> Taken;
    Taken.swap(Notes);
    return Taken;
}

std::string TBenchSession::TakeOutput()
{
    std::string Text = Out.str();
    Out.str(std::string());
    Out.clear();
    return Text;
}

void TBenchSession::AddRecording(std::shared_ptr<TRecording> Recording)
{
    std::erase_if(Recordings, [](const auto& Old) { return !Old->Active(); });
    Recordings.push_back(std::move(Recording));
    // Ticks run with no observer until something is recorded.
    if (!Analysis.TickObserver)
        Analysis.TickObserver = [this](const TTrain& Train) { AfterTick(Train); };
}

}  // namespace tormola
