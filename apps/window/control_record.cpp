/*
 * Builds a script as a list of lines, turning the growth of the bench's tick count between two
 * entries into one "tick N" line. LastTick marks how far the ticks are booked, so it moves on with
 * every entry. AddScript and Resume stand around a played script, whose own lines account for the
 * ticks in between.
 */
#include "control_record.h"

#include "unit1.h"

namespace tormola {

void TControlRecord::Note(const TForm1& Bench, const std::string& Line)
{
    // With the last control at tick 100 and this one at 150, "tick 50" goes in first.
    if (Bench.Train.TickCount > LastTick)
        Recorded.push_back("tick " + std::to_string(Bench.Train.TickCount - LastTick));
    LastTick = Bench.Train.TickCount;
    Recorded.push_back(Line);
}

void TControlRecord::NoteLoad(const TForm1& Bench, const std::string& Edit1Text,
                              const std::string& File, bool Chosen)
{
    if (Edit1Text != LastEdit1) {
        Note(Bench, "edit1 " + Edit1Text);
        LastEdit1 = Edit1Text;
    }
    Note(Bench, Chosen ? "load " + File : "load");
}

void TControlRecord::AddScript(const TForm1& Bench, const std::vector<std::string>& Lines)
{
    if (Bench.Train.TickCount > LastTick)
        Recorded.push_back("tick " + std::to_string(Bench.Train.TickCount - LastTick));
    Recorded.insert(Recorded.end(), Lines.begin(), Lines.end());
    LastTick = Bench.Train.TickCount;
    InScript = true;
}

void TControlRecord::Resume(const TForm1& Bench)
{
    LastTick = Bench.Train.TickCount;
    LastEdit1 = Bench.Widget(TWidgetId::Edit1).Caption;
    InScript = false;
}

void TControlRecord::Clear()
{
    Recorded.clear();
    LastTick = 0;
    LastEdit1 = "3";
    InScript = false;
}

std::vector<std::string> TControlRecord::Lines(const TForm1& Bench) const
{
    std::vector<std::string> All = Recorded;
    // Added to the copy only, so asking again doesn't book these ticks twice.
    if (!InScript && Bench.Train.TickCount > LastTick)
        All.push_back("tick " + std::to_string(Bench.Train.TickCount - LastTick));
    return All;
}

}  // namespace tormola
