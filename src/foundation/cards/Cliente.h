#pragma once

// The customer card "SCHEDA CLIENTE": one customer edited through the one-row work table CLIENTE
// and copied back into CLIENTI on save. Opened by Apri: a stored customer is the one its archive
// copied into CLIENTE.

#include "foundation/cards/RoutineSchede.h"
#include "foundation/cards/SchedaConto.h"

#include <QDialog>
#include <QString>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace plat {
class DBCheckBox;
class DBComboBox;
} // namespace plat

class TFCliente : public TSchedaConto {
    Q_OBJECT
  public:
    explicit TFCliente(QWidget *parent = nullptr); // FormCreate
    ~TFCliente() override;

    void dbisesivaClick();
    void tsChange();

    // TTable: CLIENTE
    db::Table TZona;      // AGENTI
    db::Table TPagamento; // PAGAMENT

    plat::DBEdit *dbnome1;
    QTabBar *ts;
    QWidget *PA, *PF;
    QStackedWidget *pagine;
    plat::DBEdit *dbcitt1, *dbdist1, *dbdist2;
    plat::DBLookupCombo *dbcitta;
    plat::DBComboBox *DBZona;
    plat::DBEdit *dbsconto, *dbspesei, *dbspeset, *dbesiva, *dbdare;
    plat::DBComboBox *dblistino;
    plat::DBCheckBox *dbisesiva;

  protected:
    // A stored customer is read from the row its archive copied into CLIENTE.
    bool leggiConto() override;
    void mostrato() override { paintEsiva(); }
    bool verifica() override;
    bool salvaConto() override;
    QWidget *nextField(QObject *field) override;
    void FormClose() override;

  private:
    void paintEsiva();
    // After a save refused because another program changed the customer: the card shows it again
    // as the file holds it now (closed, with the message, when it is gone).
    void rileggi();
};

extern TFCliente *FCliente;
