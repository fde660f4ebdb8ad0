#pragma once

// The down-payment dialog "Acconto" and the down-payment routines other forms call on it.
// Show it with exec(): the set-up runs once per showing, and a payment to edit that is no longer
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

class TFAcconto : public QDialog {
    Q_OBJECT
  public:
    explicit TFAcconto(db::Database *db, QWidget *parent = nullptr);
    ~TFAcconto() override;

    // Set by the caller before showing.
    int NumReg = 0;  // row to edit; 0 = new row
    QString Cliente; // counterpart name written into a new row
    QString NumCli;  // counterpart code written into a new row
    bool IsCliente = true;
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

    int exec() override;
    // The set-up of each showing; false (after the error box) when the row to edit is missing.
    bool FormActivate();
    void BSalvaClick();
    void BUscitaClick();

  protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void aggiornaSalva();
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
