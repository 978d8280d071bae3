// "Track settings": the bench's track and supply settings (voltage,
// gradient, gauge, friction, speed limit), one field a setting with its unit
// and range, given to the bench's own operation when accepted. The bench
// takes them only before Start.
#pragma once

#include <QDialog>
#include <vector>

class QDoubleSpinBox;

namespace tormola {

class TForm1;

class TTrackDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTrackDialog(TForm1& Bench, QWidget* Parent = nullptr);

    // Fills the fields with the bench's values now.
    void Reload();
    // Gives every field's value to the bench; false when it refused one
    // (the run has started).
    bool Apply();
    QDoubleSpinBox* Field(const char* Name) const;
    // The bench of a new run (a rerun).
    void Rebind(TForm1& NewBench) { Bench = &NewBench; }

private:
    TForm1* Bench;
    std::vector<QDoubleSpinBox*> Fields;  // in the order of the settings
};

}  // namespace tormola
