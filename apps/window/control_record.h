// What a run of the window did, written down as console script lines as it
// happens: the controls the user works ("edit1 7", "load FILE", "start",
// "press N+", "autorelay"), with "tick N" for the ticks that ran between two
// of them, and the lines of a script played meanwhile. A rerun plays these
// lines again; File > Save controls as script writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tormola {

class TForm1;

class TControlRecord {
public:
    // One control, at the bench's tick count now.
    void Note(const TForm1& Bench, const std::string& Line);
    // A Load: the coupling type first when it is not what the last Load
    // used, then "load FILE" (or "load" for a cancelled dialog).
    void NoteLoad(const TForm1& Bench, const std::string& Edit1Text, const std::string& File,
                  bool Chosen);
    // A script starts playing: its lines, whole, after the controls so far.
    void AddScript(const TForm1& Bench, const std::vector<std::string>& Lines);
    // From now on the ticks count from the bench's tick count now, and a
    // Load compares its coupling type with the bench's (a script has just
    // played up to here).
    void Resume(const TForm1& Bench);
    void Clear();

    // The lines so far; the ticks run since the last control close them
    // (not while a script plays: its own lines book its ticks).
    std::vector<std::string> Lines(const TForm1& Bench) const;
    bool Empty() const { return Recorded.empty(); }

private:
    std::vector<std::string> Recorded;
    std::int64_t LastTick = 0;
    std::string LastEdit1 = "3";  // the form's own coupling type
    bool InScript = false;        // a script plays: its lines are recorded
};

}  // namespace tormola
