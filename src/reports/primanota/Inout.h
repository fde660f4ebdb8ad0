#pragma once

// The entry dialog of the manual journals: date, amount and description of one movement. The
// result is the description: empty after "Annulla", so the caller stores nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat {
class CampoData;
}

class TFInOut : public QDialog {
    Q_OBJECT
  public:
    explicit TFInOut(QWidget *parent = nullptr); // FormCreate
    ~TFInOut() override;                         // the global forgets a form that is gone

    void FormActivate(); // at each showing: a new entry starts empty, dated today
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void EDescrizioneChange();

    // The amount typed (0 when the text is no number).
    double importo() const;
    void setImporto(double valore);

    int Nuovo = 1;
    QLabel *Panel;
    plat::CampoData *EData;
    QLineEdit *EImporto;
    QLineEdit *EDescrizione;
    QPushButton *BSalva;
    QPushButton *BAnnulla;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TFInOut *FInOut;
