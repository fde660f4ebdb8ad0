#pragma once

// The agent card "Cartella Agente": creates and modifies one row of AGENTI in place, opened on a
// new agent or a stored one by one call.

#include "db/Table.h"

#include <QDialog>
#include <QString>

class QToolButton;

namespace plat {
class DBEdit;
} // namespace plat

// The number of a new agent: one more than the larger of "Dati.ini" [GENERALI] AGENTI and the
// largest NUMREG in AGENTI, so an older or lost settings file never gives a number twice. The
// number is written back to the settings file in the save open on `db` (the agent's own, so the
// number moves with the agent or not at all; db::DbError when it cannot be written). A settings
// value that is not a whole number is an error: false with the message for the error box, and
// nothing is written.
bool NuovoNumeroAgente(db::Database &db, const QString &iniPath, int &numero, QString &errore);

class TFAgente : public QDialog {
    Q_OBJECT
  public:
    explicit TFAgente(QWidget *parent = nullptr); // FormCreate
    ~TFAgente() override;

    // Opens the card on the agent numbered `numReg` (as text), or on a new agent when it is empty,
    // and waits for it to close.
    int Apri(const QString &numReg);
    // The same card ready without waiting (the caller shows it): false, after the error box, when
    // the agent to modify is missing.
    bool Prepara(const QString &numReg);
    // The agent's number: the one opened, or a new agent's once saved (empty until then).
    QString numReg() const { return NumReg; }

    int exec() override;
    bool FormActivate(); // false (after the error box) when the agent to modify is missing
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void DBAgenteChange();
    void FormClose();

    db::Table TAgenti; // AGENTI, tag NUMREG

    QToolButton *BSalva, *RxSpeedButton3;
    plat::DBEdit *DBAgente, *DBZona1, *DBZona2, *DBZona3, *DBZona4, *DBZona5, *DBCommento;

  protected:
    void done(int r) override;

  private:
    QString NumReg; // the agent to modify, as text; empty = a new agent (then its new number)
    bool m_setup = true;
    db::RowsAsRead m_letta; // the agent as the card read it
};

extern TFAgente *FAgente;
