// Shared set-up of the window's tests: a scratch working directory for each
// test (the bench writes log.dat into the current directory), the example
// vehicles, and the comparison of every widget with its display field.
#pragma once

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "bench_window.h"
#include "unit1.h"

using namespace tormola;

namespace window_test {

inline QString Vehicle(const char* Name)
{
    return QString(TORMOLA_SOURCE_DIR) + "/examples/vehicles/" + Name + ".chk";
}

// A fresh working directory, made current for the test's lifetime.
class TScratch {
public:
    TScratch() : Previous(QDir::currentPath()) { QDir::setCurrent(Dir.path()); }
    ~TScratch() { QDir::setCurrent(Previous); }
    QString Path(const QString& Name) const { return Dir.filePath(Name); }
    QByteArray Read(const QString& Name) const
    {
        QFile File(Path(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }

private:
    QTemporaryDir Dir;
    QString Previous;
};

// What a widget shows, in the terms of the bench's display model.
struct TShown {
    bool Found = false;
    std::string Caption;
    bool Enabled = false;
    bool Checked = false;
    bool Visible = false;
};

inline TShown ShownBy(TBenchWindow& Window, const std::string& Name)
{
    TShown S;
    QWidget* W = Window.findChild<QWidget*>(QString::fromStdString(Name));
    if (W == nullptr) return S;
    S.Found = true;
    S.Enabled = W->isEnabled();
    S.Visible = W->isVisibleTo(&Window);
    if (auto* Label = qobject_cast<QLabel*>(W)) S.Caption = Label->text().toStdString();
    if (auto* Button = qobject_cast<QPushButton*>(W)) S.Caption = Button->text().toStdString();
    if (auto* Edit = qobject_cast<QLineEdit*>(W)) S.Caption = Edit->text().toStdString();
    if (auto* Group = qobject_cast<QGroupBox*>(W)) S.Caption = Group->title().toStdString();
    if (auto* Box = qobject_cast<QCheckBox*>(W)) {
        S.Caption = Box->text().toStdString();
        S.Checked = Box->isChecked();
    }
    return S;
}

// The controls that are no widget on the screen: the timer and the dialog.
inline bool IsWidgetless(const std::string& Name)
{
    return Name == "Timer1" || Name == "OpenDialog1";
}

// Every widget shows exactly what the bench holds for it: its text, its
// enabled, checked and visible state. Returns the names that differ.
inline QStringList Mismatches(TBenchWindow& Window)
{
    QStringList Wrong;
    for (const std::string& Name : TForm1::WidgetNames()) {
        if (IsWidgetless(Name)) continue;
        const TWidgetState& Bench = Window.Bench().Widget(Name);
        const TShown Widget = ShownBy(Window, Name);
        const bool Panel = Name == "Panel1";  // a container without text
        if (!Widget.Found || (!Panel && Widget.Caption != Bench.Caption) ||
            Widget.Enabled != Bench.Enabled || Widget.Checked != Bench.Checked ||
            Widget.Visible != Bench.Visible)
            Wrong
                << QString(
                       "%1: widget \"%2\" enabled %3 checked %4 visible %5, bench \"%6\" %7 %8 %9")
                       .arg(QString::fromStdString(Name), QString::fromStdString(Widget.Caption))
                       .arg(Widget.Enabled)
                       .arg(Widget.Checked)
                       .arg(Widget.Visible)
                       .arg(QString::fromStdString(Bench.Caption))
                       .arg(Bench.Enabled)
                       .arg(Bench.Checked)
                       .arg(Bench.Visible);
    }
    return Wrong;
}

inline QPushButton* Button(TBenchWindow& Window, const char* Name)
{
    return Window.findChild<QPushButton*>(Name);
}

}  // namespace window_test
