#pragma once

// The entry dialog of the manual journals: date, amount and description of one movement, opened
// on a new movement or a stored one by one call.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat {
class CampoData;
}

// One movement of a manual journal as the entry dialog shows and takes it.
struct MovimentoManuale {
    QString data; // as typed, "dd/mm/yyyy"
    QString descrizione;
    double importo = 0;
};

class TFInOut : public QDialog {
    Q_OBJECT
  public:
    explicit TFInOut(QWidget *parent = nullptr); // FormCreate
    ~TFInOut() override;                         // the global forgets a form that is gone

    // Opens the dialog captioned `titolo` on a new movement (empty, dated today) or on `esistente`
    // and waits for it to close: the movement as saved, none after "Annulla".
    std::optional<MovimentoManuale> Apri(const QString &titolo,
                                         const std::optional<MovimentoManuale> &esistente = std::nullopt);

    void FormActivate(); // at each showing: a new entry starts empty, dated today
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void EDescrizioneChange();

    // The amount typed (0 when the text is no number).
    double importo() const;
    void setImporto(double valore);

    QLabel *Panel;
    plat::CampoData *EData;
    QLineEdit *EImporto;
    QLineEdit *EDescrizione;
    QPushButton *BSalva;
    QPushButton *BAnnulla;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool m_nuovo = true; // a new movement: the showing starts it empty, dated today
};

extern TFInOut *FInOut;
