#pragma once

// "Elenco rate dei pagamenti": every instalment of the sales (or purchase) invoices, filtered by
// period, counterpart, agent, number and paid flag, with the instalment dialog and the printed
// list. Embedded in the work panel; rebuilt every time it shows and after the dialog saves.

#include "db/Reader.h"
#include "db/Table.h"
#include "salesarchives/rate/Rate.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
namespace plat {
class DBGrid;
}

class TFArcPagam : public QWidget {
    Q_OBJECT
  public:
    explicit TFArcPagam(QWidget *parent = nullptr); // FormCreate
    ~TFArcPagam() override;

    // Set by the caller before showing.
    bool IsCliente = true;
    int Codice = 0;
    bool InAttesa = false;
    // Runs once when "Uscita" hides the list (the customer and supplier archives recompute their
    // balances); cleared then.
    std::function<void()> AllaChiusura;

    void FormShow();
    void ResizeColumns(); // "Note" takes what the other columns leave
    void BuildRate();
    // The list made again from the documents (another program changed them) and shown as chosen.
    void Ricostruisci();
    void Seleziona();
    void RecalcTable();
    void cordineChange();
    void cdataChange();
    void bpagamClick();
    void RxSpeedButton2Click(); // Stampa
    void BUscitaClick();
    SelezioneRate selezione() const;
    IntestazioneRate intestazione() const;

    db::Table TTable; // TABLE3
    db::Table TClifor, TAgenti;
    bool Caricamento = true;
    QString Anno, Mese;

    QLabel *pp, *lragsoc, *ptotale, *pnumero;
    QComboBox *CCliente, *cagente, *cordine, *cdata;
    QWidget *pag, *PData;
    QLineEdit *ENumFat, *dal, *al;
    QCheckBox *cnp;
    QToolButton *bclear, *bclearF, *bpagam, *bstampa, *BUscita;
    plat::DBGrid *g1;

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void riempi(QComboBox *combo, db::Table &t, const char *nome, const char *codice,
                db::Reader::Stamp &riempito);
    // The counterparts' and agents' tables as the combos were last filled from them.
    db::Reader::Stamp m_clifor, m_agenti;
    QSet<QString> m_segnalati; // the bad instalment dates reported since the list was opened
};

extern TFArcPagam *FArcPagam;

// Shows the instalment list in the main window's work panel for customers or suppliers, all of
// them (Codice 0) or one, with its name; `chiusura` runs when it is closed.
void MostraRate(bool IsCliente, int Codice, const QString &nome = {}, std::function<void()> chiusura = {});
