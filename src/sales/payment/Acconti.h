#pragma once

// The down-payment dialog "Acconto" and the down-payment routines other forms call on it.
// Open it with Apri(what to open): the set-up runs once per showing, and a payment to edit that is no longer
// in ACCONTI is reported without the dialog opening, so no other row is ever edited in its place.

#include <QDialog>
#include <QString>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class DBCheckBox;
class DBEdit;
} // namespace plat
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog opens on: the payment stored as `numReg`, or (0) a new one of the counterpart
// named here.
struct AccontoDaAprire {
    int numReg = 0;
    QString cliente; // counterpart name written into a new row
    QString numCli;  // counterpart code written into a new row
    bool isCliente = true;
};

class TFAcconto : public QDialog {
    Q_OBJECT
  public:
    explicit TFAcconto(db::Database *db, QWidget *parent = nullptr);
    ~TFAcconto() override;

    // The payment's number: the one opened, or the one a new payment was stored under.
    int numReg() const { return NumReg; }
    // Read after the dialog closes.
    bool Salvato = false;
    // Left by LoadAcconto.
    double Importo = 0;
    QString Commento;
    bool IsBanca = false;

    bool LoadAcconto(int NumReg);
    int SaveAcconto(int NumReg, int NumCli, double Importo, const QString &Cliente, const QString &Commento,
                    const QString &Data, bool IsCliente, bool IsBanca);
    void DeleteAcconti(int NumCli);

    // Set up on `documento`, then shown modally (Rejected, after the error box, when the row to
    // edit is missing).
    int Apri(const AccontoDaAprire &documento);
    int exec() override; // on what was last opened
    // The set-up of each showing; false (after the error box) when the row to edit is missing.
    bool FormActivate(const AccontoDaAprire &documento);
    void BSalvaClick();
    void BUscitaClick();

  protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void aggiornaSalva();

    AccontoDaAprire m_aperto;
    int NumReg = 0; // row edited; 0 = new row until it is stored
    void chiudiTabella();

    db::Database *m_db;
    db::Table *m_acconti;
    plat::DBEdit *m_commento;
    QLineEdit *m_data;
    plat::DBEdit *m_acconto;
    plat::DBCheckBox *m_banca;
    QPushButton *m_salva;
    QPushButton *m_uscita;
};

extern TFAcconto *FAcconto;
