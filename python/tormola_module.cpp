// The Python module `tormola`: the bench and the console's script runner,
// driven from Python. Every operation is a directive of the console run by
// the same runner over the same bench object, so a run from Python is the
// run the console makes; the module only adds what Python needs: results as
// values and NumPy arrays, errors as exceptions, notes as warnings.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench_session.h"
#include "exit_status.h"
#include "result.h"
#include "script_file.h"

using namespace tormola;

namespace py = pybind11;

namespace {

// Python types made once, when the module is imported; they live as long as
// the interpreter (never released, as the interpreter may already be gone
// when static objects are destroyed).
PyObject* ErrorType = nullptr;
PyObject* WarningType = nullptr;
PyObject* QuantityType = nullptr;
PyObject* EventType = nullptr;

// A tick() call lets the interpreter look for Ctrl-C between runs of this
// many ticks; one run of a 31-vehicle train takes a few milliseconds.
constexpr std::uint64_t TicksBetweenSignalChecks = 2000;

const char* NoteKindName(TBenchSession::TNoteKind Kind)
{
    switch (Kind) {
    case TBenchSession::TNoteKind::Message:
        return "message";
    case TBenchSession::TNoteKind::Event:
        return "event";
    case TBenchSession::TNoteKind::Note:
        break;
    }
    return "note";
}

// The kinds of failure as tormola.Error names them in its `kind`.
constexpr std::pair<TFailure, const char*> FailureKinds[] = {
    {TFailure::CannotOpen, "cannot open"},   {TFailure::Syntax, "syntax"},
    {TFailure::OutOfRange, "out of range"},  {TFailure::CheckFailed, "check failed"},
    {TFailure::UnknownName, "unknown name"}, {TFailure::WrongState, "wrong state"},
    {TFailure::InputOutput, "input/output"},
};

const char* FailureKind(TFailure Code)
{
    for (const auto& [Kind, Name] : FailureKinds)
        if (Kind == Code) return Name;
    return "none";
}

// Every failure the module raises. A file the system refused is the OSError
// subclass of its error number (FileNotFoundError, NotADirectoryError, ...)
// with the file's name; any other failure is tormola.Error with the
// console's text ("line N: " before it for a line of a script file) and the
// result's kind, key, line and column as attributes.
[[noreturn]] void RaiseResult(const TResult& Result)
{
    if (Result.Errno != 0) {
        errno = Result.Errno;
        PyErr_SetFromErrnoWithFilename(PyExc_OSError, Result.Key.c_str());
        throw py::error_already_set();
    }
    const std::string Text = Result.Line > 0
                                 ? TBenchSession::ScriptErrorText(Result.Line, Result.Message)
                                 : Result.Message;
    py::object Error = py::reinterpret_borrow<py::object>(ErrorType)(Text);
    Error.attr("kind") = FailureKind(Result.Code);
    Error.attr("key") = Result.Key;
    Error.attr("line") = Result.Line;
    Error.attr("column") = Result.Column;
    PyErr_SetObject(ErrorType, Error.ptr());
    throw py::error_already_set();
}

// A failure of the module's own checks of its arguments and its bench.
[[noreturn]] void RaiseFailure(TFailure Code, const std::string& Text)
{
    RaiseResult(Failure(Code, Text));
}

// A system error of the bench's directory, as a failed file.
TResult SystemFailure(const std::system_error& Error)
{
    const std::string What = Error.what();
    const std::size_t Colon = What.find(": ");
    const std::string Name = Colon == std::string::npos ? What : What.substr(0, Colon);
    return FileFailure(TFailure::CannotOpen, What, Name, Error.code().value());
}

// A line of a directive holds no line end.
void RequireOneLine(const std::string& Text, const char* What)
{
    if (Text.find_first_of("\r\n") != std::string::npos)
        throw py::value_error(std::string(What) + " cannot hold a line end");
}

std::string NumberText(double Value)
{
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    return std::string(Buffer, Result.ptr);
}

// A path given from Python, taken against the process's current directory.
std::string PathFromPython(const py::object& Path)
{
    std::string Text = py::str(py::module_::import("os").attr("fsdecode")(Path));
    RequireOneLine(Text, "a path");
    if (Text.empty()) return Text;
    std::error_code Ec;
    const std::filesystem::path Absolute = std::filesystem::absolute(Text, Ec);
    return Ec ? Text : Absolute.string();
}

// Every operation on a bench, and the reading of its recordings, holds this;
// a second thread that comes while the bench runs is told so at once.
struct TBenchLock {
    // Recursive: a message callback may use the bench while one of its
    // operations hands out the notes of a script line.
    std::recursive_mutex Mutex;
    pid_t Owner = ::getpid();
};

class PyBench;
// The benches open in this process, which the interpreter's end closes; in a
// forked child, also those inherited from the parent until they are let go
// of. Each bench keeps its own state: any number may be open at a time.
std::vector<PyBench*> OpenBenches;

void Forget(PyBench* Bench)
{
    OpenBenches.erase(std::remove(OpenBenches.begin(), OpenBenches.end(), Bench),
                      OpenBenches.end());
}

std::unique_lock<std::recursive_mutex> Acquire(TBenchLock& Lock)
{
    std::unique_lock<std::recursive_mutex> Held(Lock.Mutex, std::try_to_lock);
    if (!Held.owns_lock())
        RaiseFailure(TFailure::WrongState,
                     "the bench is busy: another thread is running an operation on it; "
                     "the bench runs one operation at a time");
    return Held;
}

class PyRecording {
public:
    PyRecording(std::shared_ptr<TRecording> Recording, std::shared_ptr<TBenchLock> Lock)
        : Recording(std::move(Recording)), Lock(std::move(Lock))
    {
    }

    py::array_t<double> Get(const std::string& Key) const
    {
        const auto Held = Acquire(*Lock);
        if (Key == "time") return ToArray(Recording->Time());
        const auto& Keys = Recording->Keys();
        const auto It = std::find(Keys.begin(), Keys.end(), Key);
        if (It == Keys.end()) throw py::key_error(Key);
        return ToArray(Recording->Column(static_cast<std::size_t>(It - Keys.begin())));
    }

    std::vector<std::string> Keys() const
    {
        std::vector<std::string> All{"time"};
        const auto& Keys = Recording->Keys();
        All.insert(All.end(), Keys.begin(), Keys.end());
        return All;
    }

    py::dict Arrays() const
    {
        py::dict Result;
        for (const std::string& Key : Keys()) Result[py::str(Key)] = Get(Key);
        return Result;
    }

    bool Contains(const std::string& Key) const
    {
        const auto All = Keys();
        return std::find(All.begin(), All.end(), Key) != All.end();
    }

    std::size_t Samples() const
    {
        const auto Held = Acquire(*Lock);
        return Recording->Time().size();
    }

    void Stop()
    {
        const auto Held = Acquire(*Lock);
        Recording->Stop();
    }

    bool Active() const { return Recording->Active(); }
    std::uint64_t Every() const { return Recording->Every(); }

    // A copy, taken under the bench's lock.
    TRunFigures RunFigures() const
    {
        const auto Held = Acquire(*Lock);
        return Recording->Figures();
    }

    py::dict Figures() const
    {
        const TRunFigures Figures = RunFigures();
        py::dict Result;
        for (const TRunFigureDef& Def : RunFigureDefs())
            Result[py::str(Def.Key)] = Optional(Figures.Value(Def.Figure));
        return Result;
    }

    static py::object Optional(std::optional<double> Value)
    {
        return Value ? py::object(py::float_(*Value)) : py::object(py::none());
    }

private:
    static py::array_t<double> ToArray(const std::vector<double>& Values)
    {
        return py::array_t<double>(static_cast<py::ssize_t>(Values.size()), Values.data());
    }

    std::shared_ptr<TRecording> Recording;
    std::shared_ptr<TBenchLock> Lock;
};

class PyBench {
public:
    PyBench(const py::object& Workdir, py::object OnMessage, bool AsWritten)
        : OnMessage(std::move(OnMessage))
    {
        // A bench inherited from the parent of a forked process is the
        // parent's: its files are not this process's to write or close.
        for (PyBench* Other : std::vector<PyBench*>(OpenBenches))
            if (Other->Lock->Owner != ::getpid()) Other->Disown();
        const std::string Path = py::str(py::module_::import("os").attr("fsdecode")(Workdir));
        // The folder is made, with its parents, when nothing is there (an
        // OSError when it cannot be); a file there is no directory.
        const py::module_ Os = py::module_::import("os");
        if (!Os.attr("path").attr("lexists")(Path).cast<bool>()) Os.attr("makedirs")(Path);
        try {
            Session = std::make_unique<TBenchSession>(Path);
        } catch (const std::system_error& Error) {
            RaiseResult(SystemFailure(Error));
        }
        OpenBenches.push_back(this);
        // Before any vehicle is loaded: the whole train runs the model as
        // first written.
        if (AsWritten) Session->Bench().SetModelAsWritten(true);
        try {
            Deliver();
        } catch (...) {
            // Not made after all: its session closes as it goes.
            Forget(this);
            throw;
        }
    }

    ~PyBench()
    {
        // Nothing may leave a destructor: a failure while the bench is
        // dropped goes to the unraisable hook instead of ending the process.
        try {
            try {
                Drop();
            } catch (py::error_already_set& Error) {
                Error.discard_as_unraisable("closing a tormola.Bench");
            }
        } catch (...) {
            PyErr_SetString(PyExc_RuntimeError, "closing a tormola.Bench failed");
            PyErr_WriteUnraisable(nullptr);
        }
    }

    PyBench(const PyBench&) = delete;
    PyBench& operator=(const PyBench&) = delete;

    bool Edit1(const std::string& Text)
    {
        RequireOneLine(Text, "the text of Edit1");
        return Control("edit1 " + Text);
    }

    bool Load(const py::object& Path)
    {
        const std::string Line = Path.is_none() ? "load" : "load " + PathFromPython(Path);
        auto Held = Acquire(*Lock);
        RequireOpen();
        const int Before = Session->Bench().Train.VehicleCount;
        const TBenchSession::TOutcome Outcome = Session->Run(Line);
        const bool Joined = Session->Bench().Train.VehicleCount > Before;
        Held.unlock();
        Finish(Outcome);
        return Joined;
    }

    bool Start() { return Control("start"); }
    bool Press(const std::string& Caption, long long Count)
    {
        RequireOneLine(Caption, "a caption");
        if (Count < 1)
            RaiseFailure(TFailure::OutOfRange,
                         "press takes a count of at least 1, not " + std::to_string(Count));
        return Control("press " + Caption + (Count == 1 ? "" : " " + std::to_string(Count)));
    }

    bool Track(const std::string& Setting, double Value)
    {
        RequireOneLine(Setting, "a track setting");
        if (Setting.find_first_of(" \t") != std::string::npos)
            RaiseFailure(TFailure::Syntax, "a track setting is one word, not \"" + Setting + "\"");
        return Control("track " + Setting + " " + NumberText(Value));
    }

    bool TickUntil(const std::string& Condition, long long MaxTicks)
    {
        RequireOneLine(Condition, "a condition");
        if (MaxTicks < 1)
            RaiseFailure(TFailure::OutOfRange,
                         "max_ticks takes a count of at least 1, not " + std::to_string(MaxTicks));
        auto Held = Acquire(*Lock);
        RequireOpen();
        std::uint64_t Left = static_cast<std::uint64_t>(MaxTicks);
        TBenchSession::TOutcome Outcome;
        bool Interrupted = false;
        // In runs of a few thousand ticks, each one stopping where the
        // condition first holds, so that Ctrl-C is heard between them.
        while (true) {
            const std::uint64_t Run = std::min(Left, TicksBetweenSignalChecks);
            {
                py::gil_scoped_release Released;
                Outcome = Session->TickUntil(Condition, Run);
            }
            if (!Outcome.MaxReached) break;
            Left -= Run;
            if (Left == 0 || !Session->Bench().Running()) break;
            if (PyErr_CheckSignals() != 0) {
                Interrupted = true;
                break;
            }
        }
        const bool Running = Session->Bench().Running();
        Held.unlock();
        if (Interrupted) {
            py::error_already_set Signal;
            Deliver();
            throw Signal;
        }
        // Max reached is the answer False, not an error.
        if (Outcome.MaxReached) Outcome.Error = Succeeded();
        Finish(Outcome);
        return !Outcome.Refused && !Outcome.MaxReached && Running;
    }
    bool AutoRelay() { return Control("autorelay"); }

    bool Tick(long long Count)
    {
        if (Count < 0) return Control("tick " + std::to_string(Count));
        auto Held = Acquire(*Lock);
        RequireOpen();
        std::uint64_t Left = static_cast<std::uint64_t>(Count);
        TBenchSession::TOutcome Outcome;
        bool Interrupted = false;
        do {
            const std::uint64_t Run = std::min(Left, TicksBetweenSignalChecks);
            {
                py::gil_scoped_release Released;
                Outcome = Session->Tick(Run);
            }
            if (Outcome.Refused || Outcome.Failed()) break;
            Left -= Run;
            if (!Session->Bench().Running()) break;
            if (Left > 0 && PyErr_CheckSignals() != 0) {
                Interrupted = true;
                break;
            }
        } while (Left > 0);
        // False once the timer is off: it never ran, or the bench stopped the
        // run on the way.
        const bool Running = Session->Bench().Running();
        Held.unlock();
        if (Interrupted) {
            py::error_already_set Signal;  // taken aside while the notes go out
            Deliver();
            throw Signal;
        }
        Finish(Outcome);
        return !Outcome.Refused && Running;
    }

    void Post(int Vehicle, const std::string& Name, double V1, double V2, double X, double Y,
              double Z)
    {
        if (Name.empty() || Name.find_first_of(" \t\r\n") != std::string::npos)
            RaiseFailure(TFailure::Syntax, "a command name is one word, not \"" + Name + "\"");
        std::string Line = "post " + std::to_string(Vehicle) + " " + Name;
        for (const double Value : {V1, V2, X, Y, Z}) Line += " " + NumberText(Value);
        Control(Line);
    }

    void DriverLog(bool On) { Control(std::string("driverlog ") + (On ? "on" : "off")); }
    void Failures(bool On) { Control(std::string("failures ") + (On ? "on" : "off")); }

    void Close()
    {
        if (!Session || Session->Closed()) return;
        auto Held = Acquire(*Lock);
        RequireOwner();
        Session->Close();
        Forget(this);
        Held.unlock();
        Deliver();
    }

    std::string Show(const std::string& Field)
    {
        auto Held = Acquire(*Lock);
        RequireOwner();
        if (Session->Bench().HasField(Field)) return Session->Bench().FieldText(Field);
        if (Field.empty() || Field.find_first_of(" \t\r\n") != std::string::npos)
            RaiseResult(Failure(TFailure::UnknownName, "unknown field \"" + Field + "\"", Field));
        // Whatever else show prints (a quantity), as the console prints it.
        const TBenchSession::TOutcome Outcome = Session->Run("show " + Field);
        std::string Text = Session->TakeOutput();
        Held.unlock();
        Finish(Outcome);
        const std::size_t Tab = Text.find('\t');
        if (Tab != std::string::npos) Text.erase(0, Tab + 1);
        if (!Text.empty() && Text.back() == '\n') Text.pop_back();
        return Text;
    }

    py::dict Fields()
    {
        const auto Held = Acquire(*Lock);
        RequireOwner();
        py::dict Result;
        for (const std::string& Name : TForm1::FieldNames())
            Result[py::str(Name)] = py::str(Session->Bench().FieldText(Name));
        return Result;
    }

    double Get(const std::string& Name)
    {
        const auto Held = Acquire(*Lock);
        RequireOpen();
        TQuantity Quantity;
        if (const TResult Unknown = ResolveQuantity(Name, Quantity); !Unknown) RaiseResult(Unknown);
        // The time as exact as the trace writes it: the tick count times
        // the interval, not the sum of the steps (85.5, not 85.50000000000013).
        if (Quantity.Scope == TQuantityScope::Bench && Quantity.Name == "SimTime")
            return Session->Bench().Train.TickTime();
        const std::optional<double> Value = Quantity.Value(Session->Bench().Train);
        if (!Value) {
            if (Quantity.Scope == TQuantityScope::Driver)
                RaiseFailure(TFailure::WrongState,
                             Quantity.Name + " has no value: the driver exists from Start on");
            RaiseFailure(TFailure::OutOfRange,
                         Quantity.Name + " has no value: no vehicle " +
                             (Quantity.Vehicle == LastVehicle
                                  ? std::string("loaded")
                                  : std::to_string(Quantity.Vehicle) + " in the train"));
        }
        return *Value;
    }

    PyRecording Record(const py::object& Names, long long Every)
    {
        std::vector<std::string> Keys;
        if (py::isinstance<py::str>(Names))
            Keys.push_back(Names.cast<std::string>());
        else
            for (const py::handle Name : Names) Keys.push_back(py::str(Name));
        if (Keys.empty()) RaiseFailure(TFailure::Syntax, "record takes at least one quantity");
        if (Every < 1)
            RaiseFailure(TFailure::OutOfRange,
                         "every takes a count of at least 1, not " + std::to_string(Every));
        const auto Held = Acquire(*Lock);
        RequireOpen();
        const TForm1& Bench = Session->Bench();
        std::vector<TQuantity> Quantities;
        std::set<std::string> Seen;
        for (const std::string& Key : Keys) {
            if (Key == "time" || !Seen.insert(Key).second)
                RaiseFailure(
                    TFailure::Syntax,
                    "\"" + Key + "\" is named twice (the recording has a time array of its own)");
            TQuantity Quantity;
            if (const TResult Unknown = ResolveQuantity(Key, Quantity); !Unknown)
                RaiseResult(Unknown);
            // As for a trace: once Start has fixed the train, a vehicle beyond
            // it can never be read.
            if (Quantity.Scope == TQuantityScope::Vehicle && Quantity.Vehicle != LastVehicle &&
                Bench.Running() && Quantity.Vehicle >= Bench.Train.VehicleCount)
                RaiseFailure(TFailure::OutOfRange, "no vehicle " +
                                                       std::to_string(Quantity.Vehicle) +
                                                       " in the train (\"" + Key + "\")");
            Quantities.push_back(std::move(Quantity));
        }
        auto Recording = std::make_shared<TRecording>(std::move(Keys), std::move(Quantities),
                                                      static_cast<std::uint64_t>(Every));
        Session->AddRecording(Recording);
        return PyRecording(Recording, Lock);
    }

    py::object Forces()
    {
        std::vector<TCouplingExtremes> Couplings;
        {
            const auto Held = Acquire(*Lock);
            RequireOwner();
            Couplings = Session->Bench().Train.InTrainForces.Couplings();
        }
        py::module_ Numpy = py::module_::import("numpy");
        py::list Columns;
        Columns.append(py::make_tuple("coupling", "i4"));
        for (const char* Name : {"peak_tension", "peak_tension_time", "peak_compression",
                                 "peak_compression_time", "max_stretch", "max_compression"})
            Columns.append(py::make_tuple(Name, "f8"));
        py::object Report = Numpy.attr("zeros")(Couplings.size(), Numpy.attr("dtype")(Columns));
        for (std::size_t K = 1; K <= Couplings.size(); ++K) {
            const TCouplingExtremes& E = Couplings[K - 1];
            // The units of the console's report: forces in kN.
            Report[py::int_(K - 1)] = py::make_tuple(
                static_cast<int>(K), E.PeakTension / 1000, E.PeakTensionTime,
                E.PeakCompression / 1000, E.PeakCompressionTime, E.MaxStretch, E.MaxCompression);
        }
        return Report;
    }

    void RunScript(const py::object& Path)
    {
        const std::string FileName = PathFromPython(Path);
        // Read (a regular file only), split and checked whole as the console
        // and the window load a script: a malformed line anywhere stops the
        // script before its first line runs.
        const TLoadedScript Script = LoadScript(FileName);
        if (Script.ExitStatus() == ExitUnreadable) RaiseResult(Script.Result);
        auto Held = Acquire(*Lock);
        RequireOpen();
        if (!Script.Result) RaiseResult(Script.Result);
        const std::vector<std::string>& Lines = Script.Lines;
        for (std::size_t I = 0; I < Lines.size(); ++I) {
            const std::string& Line = Lines[I];
            const int LineNumber = static_cast<int>(I + 1);
            TBenchSession::TOutcome Outcome;
            if (TBenchSession::IsTickLine(Line)) {
                py::gil_scoped_release Released;
                Outcome = Session->RunScriptLine(Line, LineNumber);
            } else {
                Outcome = Session->RunScriptLine(Line, LineNumber);
            }
            // Notes and output as the lines run, as the console shows them.
            Deliver();
            if (Outcome.Failed()) RaiseResult(Outcome.Error);
            if (PyErr_CheckSignals() != 0) throw py::error_already_set();
        }
    }

    py::list Quantities() const
    {
        py::list Result;
        const py::handle Make(QuantityType);
        // As the console's `quantities` lists them.
        const std::pair<TQuantityScope, const char*> Scopes[] = {
            {TQuantityScope::Bench, ""},
            {TQuantityScope::Driver, "driver."},
            {TQuantityScope::Vehicle, "N."}};
        for (const auto& [Scope, Prefix] : Scopes)
            for (const TQuantityDef& Def : QuantityDefs(Scope))
                Result.append(Make(Prefix + std::string(Def.Name), Def.Unit,
                                   QuantityMeaning(Scope, Def.Name)));
        return Result;
    }

    py::list Events()
    {
        const auto Held = Acquire(*Lock);
        RequireOwner();
        py::list Result;
        const py::handle Make(EventType);
        for (const TBenchEvent& Event : Session->Bench().Events)
            Result.append(Make(Event.Tick, Event.Time, Event.Vehicle, Event.TypeName,
                               Event.KindName(), Event.Cause, Event.Text()));
        return Result;
    }

    // At the interpreter's end: this process's bench is closed, a forked
    // parent's is let go of.
    void CloseAtExit()
    {
        if (Lock->Owner != ::getpid())
            Disown();
        else
            Close();
    }

    std::string Workdir() const
    {
        RequireOwner();
        return Session->Workdir().Path();
    }
    bool Closed() const
    {
        RequireOwner();
        return Session->Closed();
    }
    bool AsWritten() const
    {
        RequireOwner();
        return Session->Bench().ModelAsWritten();
    }
    py::object MessageCallback() const { return OnMessage; }
    void SetMessageCallback(py::object Callback) { OnMessage = std::move(Callback); }

    std::string Repr() const
    {
        if (Lock->Owner != ::getpid())
            return "<tormola.Bench of process " + std::to_string(Lock->Owner) + ">";
        return "<tormola.Bench workdir='" + Workdir() + "' vehicles " +
               std::to_string(Session->Bench().Train.VehicleCount) + (Closed() ? ", closed>" : ">");
    }

private:
    // A bench dropped without close(): Close is pressed so its logs are
    // complete; what Close says can only go to the unraisable hook.
    void Drop()
    {
        if (!Session) return;
        if (Lock->Owner != ::getpid()) {
            Disown();
            return;
        }
        Forget(this);
        if (Session->Closed()) return;
        Session->Close();
        Deliver();
    }

    // A directive that acts on a control: True when it acted, False when the
    // control was disabled.
    bool Control(const std::string& Line)
    {
        auto Held = Acquire(*Lock);
        RequireOpen();
        const TBenchSession::TOutcome Outcome = Session->Run(Line);
        Held.unlock();
        Finish(Outcome);
        return !Outcome.Refused;
    }

    void RequireOwner() const
    {
        if (Lock->Owner != ::getpid())
            RaiseFailure(TFailure::WrongState, "this Bench belongs to process " +
                                                   std::to_string(Lock->Owner) +
                                                   "; open a Bench of this process's own");
    }

    void RequireOpen() const
    {
        RequireOwner();
        if (Session->Closed())
            RaiseFailure(TFailure::WrongState, "the bench has been closed (\"Close\" was pressed)");
    }

    // The notes of the operation, then its error as an exception.
    void Finish(const TBenchSession::TOutcome& Outcome)
    {
        Deliver();
        if (Outcome.Failed()) RaiseResult(Outcome.Error);
    }

    // What the bench printed goes to sys.stdout; what it said goes to the
    // callback when one is set, else to Python's warnings.
    void Deliver()
    {
        const std::string Output = Session->TakeOutput();
        const std::vector<TBenchSession::TNote> Notes = Session->TakeNotes();
        if (!Output.empty()) {
            py::object Stdout = py::module_::import("sys").attr("stdout");
            if (!Stdout.is_none()) Stdout.attr("write")(Output);
        }
        for (const TBenchSession::TNote& Note : Notes) {
            const char* Kind = NoteKindName(Note.Kind);
            if (!OnMessage.is_none()) {
                OnMessage(Kind, Note.Text);
            } else if (PyErr_WarnEx(WarningType, Note.Text.c_str(), 1) != 0) {
                throw py::error_already_set();
            }
        }
    }

    // The process forked: this bench and its files are the parent's. Its
    // objects are let go of without destruction, which would write the
    // parent's buffered log lines into the parent's files a second time.
    void Disown()
    {
        Forget(this);
        static_cast<void>(Session.release());
    }

    std::shared_ptr<TBenchLock> Lock = std::make_shared<TBenchLock>();
    std::unique_ptr<TBenchSession> Session;
    py::object OnMessage;
};

void CloseOpenBenches()
{
    for (PyBench* Bench : std::vector<PyBench*>(OpenBenches)) Bench->CloseAtExit();
}

// The exceptions and the named tuples the module's results are made of.
void DefineTypes(py::module_& m)
{
    ErrorType = PyErr_NewExceptionWithDoc(
        "tormola.Error",
        "An operation the bench cannot run, with the console's message (an unknown\n"
        "caption, field or quantity, a malformed value, a closed bench). Its kind\n"
        "(\"unknown name\", \"syntax\", \"out of range\", \"check failed\", \"wrong state\",\n"
        "\"cannot open\", \"input/output\"), key (the name it concerns), line and column\n"
        "(0 when not known) are its attributes.",
        PyExc_Exception, nullptr);
    WarningType = PyErr_NewExceptionWithDoc(
        "tormola.BenchWarning",
        "What the bench says while it runs: the texts the window shows in a message\n"
        "box and the console's notes.",
        PyExc_UserWarning, nullptr);
    if (ErrorType == nullptr || WarningType == nullptr) throw py::error_already_set();
    m.attr("Error") = py::handle(ErrorType);
    m.attr("BenchWarning") = py::handle(WarningType);
    py::object Quantity =
        py::module_::import("collections").attr("namedtuple")("Quantity", "name unit meaning");
    Quantity.attr("__module__") = "tormola";
    QuantityType = Quantity.release().ptr();
    m.attr("Quantity") = py::handle(QuantityType);
    py::object Event = py::module_::import("collections")
                           .attr("namedtuple")("Event",
                                               "tick time vehicle type_name kind cause text");
    Event.attr("__module__") = "tormola";
    EventType = Event.release().ptr();
    m.attr("Event") = py::handle(EventType);
}

void DefineRecording(py::module_& m)
{
    py::class_<PyRecording>(m, "Recording",
                            "Samples of named quantities taken after the ticks of the bench, as\n"
                            "NumPy arrays by name, with the simulated time [s] under 'time'. A\n"
                            "quantity without a value (its vehicle is not in the train) is NaN.")
        .def("__getitem__", &PyRecording::Get, py::arg("name"))
        .def("__contains__", &PyRecording::Contains)
        .def("__len__", [](const PyRecording& R) { return R.Keys().size(); })
        .def("__iter__", [](const PyRecording& R) { return py::iter(py::cast(R.Keys())); })
        .def("keys", &PyRecording::Keys, "'time', then the quantities as named.")
        .def("arrays", &PyRecording::Arrays, "Every array, in a dict by name.")
        .def("items", [](const PyRecording& R) { return R.Arrays().attr("items")(); })
        .def("values", [](const PyRecording& R) { return R.Arrays().attr("values")(); })
        .def(
            "get",
            [](const PyRecording& R, const std::string& Key, py::object Default) -> py::object {
                if (!R.Contains(Key)) return Default;
                return R.Get(Key);
            },
            py::arg("name"), py::arg("default") = py::none())
        .def("stop", &PyRecording::Stop, "Takes no further samples; the samples stay.")
        .def("__enter__", [](py::object Self) { return Self; })
        .def("__exit__", [](PyRecording& R, const py::args&) { R.Stop(); })
        .def_property_readonly("samples", &PyRecording::Samples, "Samples taken so far.")
        .def_property_readonly(
            "figures", &PyRecording::Figures,
            "The run's figures over the ticks the recording was active (every tick,\n"
            "whatever its every), by key: top_speed [km/h], time_to_60 and time_to_100 [s]\n"
            "from the last standstill, braked_from [km/h], stopping_distance [m] and\n"
            "stopping_time [s] of the last stop (from the tick the train-brake handle left\n"
            "its running position to standstill), peak_tension and peak_compression [N],\n"
            "energy [kWh], events; None for a figure the run has not (no stop, never at\n"
            "100 km/h).")
        .def_property_readonly("active", &PyRecording::Active)
        .def_property_readonly("every", &PyRecording::Every)
        .def("__repr__", [](const PyRecording& R) {
            return "<tormola.Recording of " + std::to_string(R.Keys().size() - 1) +
                   " quantities, " + std::to_string(R.Samples()) + " samples" +
                   (R.Active() ? "" : ", stopped") + ">";
        });

    // A recording reads as the read-only mapping it is.
    py::module_::import("collections.abc").attr("Mapping").attr("register")(m.attr("Recording"));
}

// The figures of two recordings side by side, and their row type.
void DefineCompare(py::module_& m)
{
    py::object FigureRow = py::module_::import("collections")
                               .attr("namedtuple")("FigureRow", "name key unit a b difference");
    FigureRow.attr("__module__") = "tormola";
    FigureRow.attr("__doc__") =
        "One figure of two runs: its name, key and unit, the figure of each (None when\n"
        "the run has none) and b - a (None unless both have it).";
    m.attr("FigureRow") = FigureRow;
    m.def(
        "compare",
        [FigureRow](const PyRecording& A, const PyRecording& B) {
            py::list Rows;
            for (const TFigureComparison& Row : CompareRuns(A.RunFigures(), B.RunFigures()))
                Rows.append(FigureRow(Row.Def->Name, Row.Def->Key, Row.Def->Unit,
                                      PyRecording::Optional(Row.A), PyRecording::Optional(Row.B),
                                      PyRecording::Optional(Row.Difference)));
            return Rows;
        },
        py::arg("run_a"), py::arg("run_b"),
        "The figures of two recordings side by side, as the window's Runs table shows\n"
        "them: a list of FigureRow (name, key, unit, a, b, difference), in the order top\n"
        "speed, 0-60 km/h, 0-100 km/h, braked from, stopping distance, stopping time,\n"
        "peak tension, peak compression, energy drawn, events. Record each run over its\n"
        "whole length (record() right after Start) so that its figures cover it.");
}

void DefineBench(py::module_& m)
{
    py::class_<PyBench>(
        m, "Bench",
        "The bench: start-up runs when it is made; its logs (log.dat, and with\n"
        "driverlog(True) the driver's) and results.csv go into workdir, which is made\n"
        "(with its parents) when it does not exist. Paths given to load()\n"
        "and run_script() are taken against the current directory; the lines of\n"
        "a script run in workdir, as the console runs in its directory.\n\n"
        "on_message(kind, text), when set, receives what the bench says: 'message' for a\n"
        "text of a message box, 'event' for a physical event (see events()), 'note' for\n"
        "a note of the console (a failed Load, a refused line of a script); without it\n"
        "each goes to warnings as a tormola.BenchWarning.\n\n"
        "as_written=True runs the model exactly as first written: every mend of the\n"
        "bench off, as the console's `model as-written` (README: \"Where the bench\n"
        "differs from the model as first written\").")
        .def(py::init<const py::object&, py::object, bool>(), py::arg("workdir") = ".",
             py::arg("on_message") = py::none(), py::arg("as_written") = false)
        .def("edit1", &PyBench::Edit1, py::arg("text"),
             "Sets the coupling type box to text (1 mechanical, 2 brake pipe, 4 control line).")
        .def("load", &PyBench::Load, py::arg("path") = py::none(),
             "Presses \"Load\" with path chosen; without it the dialog is cancelled and keeps\n"
             "its last file. True when the vehicle joined the train; False when \"Load\" is\n"
             "disabled or the Load failed (the panel shows the reader's code).")
        .def("start", &PyBench::Start, "Presses \"Start\"; False when it is disabled.")
        .def("press", &PyBench::Press, py::arg("caption"), py::arg("n") = 1,
             "Presses the button with that caption (N+ N- S+ S- A+ A- Mains F B+ B- BA+ BA-\n"
             "Luz ASB Sand V=30 AI) n times; False when it is disabled.")
        .def("track", &PyBench::Track, py::arg("name"), py::arg("value"),
             "Before start(): one setting of the test track, as the console's track line:\n"
             "voltage V (3000), resistance ohm of the supply up to the train (0.15),\n"
             "gradient per mille rising in the running direction (0),\n"
             "gauge m (1.435), friction (0.15), speedlimit km/h (120). False once Start\n"
             "has fixed the run; tormola.Error for an unknown setting or a value out of\n"
             "range.")
        .def("autorelay", &PyBench::AutoRelay,
             "Clicks the \"Autorelay\" check box; False when it is disabled.")
        .def("tick", &PyBench::Tick, py::arg("n") = 1,
             "Runs n timer ticks of 20 ms with the interpreter lock released. True while the\n"
             "timer runs; False when it is off: before Start, after Close, or when the bench\n"
             "stopped the run on the way. Ctrl-C stops it between runs of a few thousand ticks.")
        .def("tick_until", &PyBench::TickUntil, py::arg("condition"), py::arg("max_ticks") = 30000,
             "Runs ticks until condition holds, as the console's tick until: 'NAME OP NUMBER'\n"
             "with a quantity or display field, OP one of < <= == != >= > ('0.SpeedKmh >= 80',\n"
             "'last.BrakePress < 0.02'). Stops on the first tick it holds and runs none when\n"
             "it holds already. True when it holds; False when max_ticks ran without it, or\n"
             "the timer is off (before Start, after Close, the bench stopped the run).\n"
             "tormola.Error for a malformed condition or an unknown name.")
        .def("post", &PyBench::Post, py::arg("vehicle"), py::arg("name"), py::arg("v1") = 0.0,
             py::arg("v2") = 0.0, py::arg("x") = 0.0, py::arg("y") = 0.0, py::arg("z") = 0.0,
             "Posts a command into a vehicle (0 is the locomotive).")
        .def("driverlog", &PyBench::DriverLog, py::arg("on"),
             "Switches the automatic driver's own log (written in workdir).")
        .def("failures", &PyBench::Failures, py::arg("on"),
             "failures(False): random failures never happen.")
        .def("close", &PyBench::Close, "Presses \"Close\"; the logs are complete after it.")
        .def("show", &PyBench::Show, py::arg("field"), "The text of a display field.")
        .def("fields", &PyBench::Fields, "Every display field and its text, in a dict.")
        .def("get", &PyBench::Get, py::arg("quantity"),
             "The value now of a quantity of the registry ('0.Velocity', 'last.BrakePress',\n"
             "'driver.VelDesired', 'Time'). 'SimTime' is the tick count times 0.02 s, the\n"
             "time a trace and a recording write (85.5, not the sum 85.50000000000013).")
        .def("quantities", &PyBench::Quantities,
             "The registry: Quantity(name, unit, meaning) for each; N stands for a vehicle\n"
             "number (0 to 30) or 'last'.")
        .def("record", &PyBench::Record, py::arg("quantities"), py::arg("every") = 1,
             "From now on, until stop() or Close, samples the named quantities after each\n"
             "tick whose count since Start is a multiple of every (the rows of the console's\n"
             "trace FILE every N); returns the Recording.")
        .def("events", &PyBench::Events,
             "The physical events of the run so far (derailment, a coupling broken or coupled\n"
             "by impact, the fuse, the main switch opened by a protection or a posted\n"
             "MainSwitch command, wheel slip, sand run out): Event(tick, time, vehicle,\n"
             "type_name, kind, cause, text) each.")
        .def("forces", &PyBench::Forces,
             "The in-train force report: one row per coupling k (vehicles k-1 and k) with\n"
             "peak tension and compression [kN] and their times [s], and the largest\n"
             "stretch and compression of the gap [m].")
        .def("run_script", &PyBench::RunScript, py::arg("path"),
             "Runs the lines of a console script on this bench, in workdir; what it prints\n"
             "goes to sys.stdout. A script error raises tormola.Error; the bench stays open.")
        .def("__enter__", [](py::object Self) { return Self; })
        .def("__exit__", [](PyBench& B, const py::args&) { B.Close(); })
        .def_property_readonly("workdir", &PyBench::Workdir)
        .def_property_readonly("closed", &PyBench::Closed)
        .def_property_readonly(
            "as_written", [](const PyBench& B) { return B.AsWritten(); },
            "True when every mend of the model is off (the model as first written).")
        .def_property("on_message", &PyBench::MessageCallback, &PyBench::SetMessageCallback)
        .def("__repr__", &PyBench::Repr);
}

}  // namespace

PYBIND11_MODULE(tormola, m)
{
    m.doc() =
        "The Tormola test bench, driven from Python.\n\n"
        "A Bench is the bench of the console tormola-console: its operations are the\n"
        "console's directives, run by the same script runner over the same bench, so\n"
        "a run from Python writes the log.dat the console writes. Benches are\n"
        "independent of each other: several may be open in one process, each with its\n"
        "own workdir, and a sweep may run them in threads or processes.";

    DefineTypes(m);
    DefineRecording(m);
    DefineCompare(m);
    DefineBench(m);

    // A bench still open when the interpreter ends is closed while Python
    // still runs, so that its logs are complete and what it says is shown.
    py::module_::import("atexit").attr("register")(py::cpp_function(&CloseOpenBenches));
}
