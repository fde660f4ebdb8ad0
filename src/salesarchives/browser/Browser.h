#pragma once

// The archive browser: the headers of one kind of document in a grid, narrowed by customer,
// number, period and numbering suffix, with the totals of the rows shown, and the buttons that
// open, delete, list and export them. Shown inside the main window's work panel. Every sales
// archive is this one screen with its own MembroArchivio.

#include "db/Reader.h"
#include "db/Table.h"
#include "foundation/printing/Simprep.h"
#include "salesarchives/browser/Membro.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace plat {
class DBGrid;
}

class TFArchivioBrowser : public QWidget {
    Q_OBJECT
  public:
    explicit TFArchivioBrowser(MembroArchivio membro, QWidget *parent = nullptr); // FormCreate
    ~TFArchivioBrowser() override;

    const MembroArchivio &membro() const { return m_membro; }

    void FormShow(); // the set-up of one showing
    void Seleziona();
    void RecalcTable();
    void ResizeColumns();
    void cordineChange();
    void cdataChange();
    void CClienteChange();
    void bclearClick();
    void SpeedButton3Click();    // Nuova / Nuovo
    void BModificaClick();       // and a double click on the grid
    void SpeedButton4Click();    // Elimina
    void RxSpeedButton2Click();  // Stampa
    void RxSpeedButton10Click(); // Esporta
    void BUscitaClick();

    // What the controls select now; shows the date message for a badly typed bound.
    Selezione selezione() const;
    // The list print's layout over the rows shown.
    TSimpForm elenco() const;
    // The work panel the browser and its editors live in.
    QWidget *pannello() const;
    // Re-reads the rows and recomputes the totals (after an editor saved or returned).
    void aggiorna();

    db::Table TTable;   // the grid's rows
    db::Table MTable;   // handed to the editor for a new document
    db::Table TVendita; // header table of a deferred invoice started from here
    db::Table TClienti;
    bool Caricamento = true;
    QString Anno, Mese;

    QLabel *lname;
    QComboBox *CCliente = nullptr, *cordine = nullptr, *cdata, *cnum = nullptr;
    QLineEdit *ENumFat = nullptr, *dal, *al;
    QWidget *PData, *ToolBar, *PFiltri, *PTotali;
    QCheckBox *cnp = nullptr;
    QToolButton *bclear = nullptr, *BNuovo, *BModifica, *BElimina, *BStampa = nullptr, *BEsporta = nullptr,
                *BUscita;
    plat::DBGrid *g1;
    QLabel *pi = nullptr, *pv = nullptr, *pt, *pu;

  protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QString domandaElimina();
    void riempiClienti();
    db::Reader::Stamp m_clientiRiempiti; // CLIENTI as the customer box was last filled from it
    QLabel *pannelloDi(const ColonnaArchivio &c) const; // the total under a column
    bool pannelloInUso(const QLabel *p) const;
    void posaPannelli();
    void adattaPannello(QLabel *p, const QFont &fonte);
    QFont fontePannelli() const; // the panels' own type, before a wide total shrinks it
    void dopoPost();
    bool visUtile() const;
    MembroArchivio m_membro;
    bool m_postInAttesa = false;
    // The panels' font and the widths last given: a filter that leaves the grid's width and what
    // its totals need as they were moves nothing.
    QFont m_fontPannelli;
    int m_cifra = 0; // the widest character of an amount in the panels' font
    // The widths of the totals met so far in the panels' font and in the smallest, by text: a
    // filter shown again (another customer, then back) measures none of them again.
    struct LarghezzaTotale {
        int pieno = 0, piccolo = 0; // whole pixels, as the panels are sized
        qreal esatta = 0;           // to the fraction, as the text is laid out
    };
    QHash<QString, LarghezzaTotale> m_larghezzeTotali;
    const LarghezzaTotale &larghezzaTotale(const QString &testo);
    std::vector<int> m_ultime;
    int m_ultimaLarghezza = -1;
    bool m_posando = false; // the columns are being set: the panels are laid once, after
};

// The five sales archives, made at start-up.
extern TFArchivioBrowser *FArcAcqVnd;
extern TFArchivioBrowser *FNoteAccredito;
extern TFArchivioBrowser *FBolle;
extern TFArchivioBrowser *FArcBanco;
extern TFArchivioBrowser *FRicevute;
// The quote and order-confirmation archives.
extern TFArchivioBrowser *FArcPrev;
extern TFArchivioBrowser *FArcOrdCl;
