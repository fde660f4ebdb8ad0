#pragma once

// The article card "Cartella Articolo": one article edited through the one-row work table
// ARTICOLO and copied back into ARTICOLI on save. A new article is numbered from the counter
// "ARTICOLI" when it is saved, so an article created meanwhile (the handheld import runs while
// the card is open) keeps its number.
//
// Show it with exec(): the set-up runs on each showing. Tests call FormActivate and the
// handlers directly.

#include "db/Table.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace plat {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBImage;
class DBLookupCombo;
class DBMemo;
} // namespace plat

class TFcartella : public QDialog {
    Q_OBJECT
  public:
    explicit TFcartella(QWidget *parent = nullptr); // FormCreate
    ~TFcartella() override;

    // The article number being edited or created (for a new one: the number shown until it is
    // saved, then the number it was saved with).
    int Codice = 0;
    // Results, taken on save; Descrizione is empty after "Annulla".
    QString Descrizione, CodeDue, BarCode, Fornitore, NumFor;
    double PrezzoAcq = 0;

    // Opens the supplier card on a new supplier; true with its code and name when one was saved.
    // The button "Nuovo Fornitore" stays disabled while no card is set.
    std::function<bool(int &codice, QString &nome)> SchedaFornitore;

    // Opens the card on a new article, or (`nuovo` false) on the row already copied into ARTICOLO,
    // and waits for it to close.
    int Apri(bool nuovo);
    // The same card ready without waiting (the caller shows it): false when no record can be
    // offered (article numbers exhausted).
    bool Prepara(bool nuovo);
    int exec() override; // set-up, then the modal loop
    bool FormActivate(); // false when no record can be offered (article numbers exhausted)
    void BSalvaClick();
    void BAnnullaClick();
    void BNuovaCategoriaClick();
    void BNuovoFornitoreClick();
    void BScegliClick();  // photo from a file
    void BEliminaClick(); // photo replaced by "clear.bmp"

    // Change handlers (lists 1 to 3).
    void RicaricoChange(int lista);
    void PrezzoChange(int lista); // the typed price or its "IVA inc." box
    void CostoChange();           // purchase price, purchase discount or VAT rate
    void AggiornaSalva();

    db::Table Tarticolo; // ARTICOLO

    plat::DBEdit *ECodeDue, *EBarcode, *EDescrizione, *EPrezzoAcq, *EScoAcq, *EIva, *EScorta, *ECarico,
        *ESconto, *EProvvigione, *EImballo, *EPeso, *EUbicazione, *EReparto;
    plat::DBEdit *ERicarico[3], *EPrezzo[3];
    plat::DBCheckBox *CIvaInc[3];
    plat::DBComboBox *CMisura;
    plat::DBLookupCombo *CCategoria, *CFornitore;
    plat::DBMemo *MNote;
    plat::DBImage *IFoto;
    QTabWidget *Pagine;
    QPushButton *BSalva, *BAnnulla, *BNuovaCategoria, *BNuovoFornitore, *BScegli, *BElimina;

  protected:
    void reject() override; // Esc and the close box work as "Annulla"
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    int Nuovo = 1; // 1 new article, 0 the row already copied into ARTICOLO
    bool accetta(plat::DBEdit *edit, const QString &colonna, double minimo, double massimo,
                 const QString &nome);
    bool entraInColonna(const QString &colonna, double valore) const;
    void rifiutato(const QString &testoScritto); // tells of a number that could not be read
    QString limiteColonna(const QString &colonna) const;
    void ripristina(const QString &colonna);
    void ricorda();
    void maiuscolo(QLineEdit *edit);
    double valore(const char *colonna);
    double costo();
    bool prezzoDaRicarico(int lista);
    bool ricaricoDaPrezzo(int lista);
    bool presente(const QString &tag, const QString &valore);
    void chiudi();
    // After a save refused because another program changed the article: the card shows it again
    // as the file holds it now (closed, with the message, when it is gone).
    void rileggi();
    bool inModifica() const;

    bool m_caricamento = true; // loading guard
    bool m_chiusura = true;    // closing guard
    bool m_senzaRecord = false;
    bool m_daCasella = false; // the price change comes from an "IVA inc." box
    int m_numeroMostrato = 0;
    QMap<QString, QString> m_accettati;   // last accepted value of the checked columns
    QMap<QString, db::FieldDef> m_limiti; // the narrower of ARTICOLO's and ARTICOLI's definitions
    // Each list's mark-up as worked out from a typed price, before its column rounded it: the
    // lists are repriced from it while the column still holds its rounding.
    std::optional<double> m_ricaricoEsatto[3];
    // Each list's price as typed while there was no cost to work its mark-up from (the mark-up
    // then shows 0): a reprice with still no cost gives it back, instead of 0.
    std::optional<double> m_prezzoSenzaCosto[3];
    QList<QWidget *> m_catena, m_catenaPrezzi;
};

extern TFcartella *Fcartella;
