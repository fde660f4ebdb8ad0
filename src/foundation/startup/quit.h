#pragma once

#include <QDialog>

class QToolButton;

// The exit dialog: close, return to the program, or close with a backup.
class TFQuit : public QDialog {
    Q_OBJECT
public:
    explicit TFQuit(QWidget *parent = nullptr);
    ~TFQuit() override;

    enum Choice { Chiudi = 0, Rientra = 1, ChiudiConBackup = 2 };
    int Scelta = Chiudi; // keeps its last value between showings

    void btninfoClick();
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();

protected:
    void reject() override; // works as "Rientra nel programma"

private:
    QToolButton *btninfo = nullptr;
    QToolButton *RxSpeedButton1 = nullptr;
    QToolButton *RxSpeedButton2 = nullptr;
};

extern TFQuit *FQuit;
