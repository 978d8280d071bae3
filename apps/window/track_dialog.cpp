/*
 * Builds a form with one number box for each track setting and moves values between the boxes and
 * the bench. Fields follows the order of TrackSettingSpecs, and Reload and Apply pair box and
 * setting by index. The buttons only close the dialog with a result; Apply is a separate call.
 */
#include "track_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "track.h"
#include "unit1.h"

namespace tormola {

namespace {

constexpr int Decimals = 3;

}  // namespace

TTrackDialog::TTrackDialog(TForm1& Bench, QWidget* Parent) : QDialog(Parent), Bench(&Bench)
{
    setObjectName("TrackDialog");
    setWindowTitle("Track settings");
    auto* Layout = new QVBoxLayout(this);
    auto* Form = new QFormLayout;
    for (const TTrackSettingSpec& S : TrackSettingSpecs()) {
        auto* Box = new QDoubleSpinBox(this);
        // Field finds the box by this name.
        Box->setObjectName(S.Name);
        Box->setDecimals(Decimals);
        Box->setRange(S.Lowest, S.Highest);
        if (QString(S.Unit) != "-") Box->setSuffix(QString(" ") + S.Unit);
        Box->setToolTip(S.Meaning);
        Form->addRow(S.Name, Box);
        Fields.push_back(Box);
    }
    Layout->addLayout(Form);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Layout->addWidget(Buttons);
    // Filled last, as a box clamps its value to its range, and the default range ends at 99.99.
    Reload();
}

void TTrackDialog::Reload()
{
    const auto Settings = TrackSettingSpecs();
    for (std::size_t I = 0; I < Settings.size(); ++I)
        Fields[I]->setValue(Bench->Track.*Settings[I].Field);
}

bool TTrackDialog::Apply()
{
    const auto Settings = TrackSettingSpecs();
    bool Taken = true;
    for (std::size_t I = 0; I < Settings.size(); ++I)
        Taken = Bench->SetTrackSetting(Settings[I], Fields[I]->value()) && Taken;
    return Taken;
}

QDoubleSpinBox* TTrackDialog::Field(const char* Name) const
{
    return findChild<QDoubleSpinBox*>(Name);
}

}  // namespace tormola
