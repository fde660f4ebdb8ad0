/*
 * Runs the article card, a modal dialog whose editors are bound to the work table ARTICOLO rather
 * than to the archive ARTICOLI. The constructor builds and connects the widgets; FormActivate then
 * opens the work table and puts a row in insert or edit state, and typing flows through the
 * handlers that check values and work out prices. Saving posts the row, closes the table and
 * copies it to the archive in one transaction, while cancelling drops it. An existing article has
 * to be in the work table before the card opens. The flags m_caricamento and m_chiusura mark
 * loading and closing, when handlers must not react.
 */
#include "Cartella.h"

#include "CartellaColonne.h"
#include "CodiciArticolo.h"
#include "db/NumberText.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/BusyCursor.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBImage.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/TypedNumber.h"
#include "platform/Tasti.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

// Null means there is no card; the destructor resets it if it still points at the card being
// destroyed.
TFcartella *Fcartella = nullptr;

namespace {

// Why a picture could not be read, in the user's words.
QString erroreImmagine(const QImageReader &lettore)
{
    // The default branch also serves a file that was decoded without error but whose bitmap the
    // photo field then refused, because the reader has no error to report in that case.
    switch (lettore.error()) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("file inesistente");
    case QImageReader::DeviceError:
        return QStringLiteral("impossibile leggere il file");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("formato dell'immagine non riconosciuto");
    case QImageReader::InvalidDataError:
        return QStringLiteral("immagine danneggiata");
    default:
        return QStringLiteral("immagine non leggibile");
    }
}

// A null price shows as an empty box, while a stored zero shows as a formatted number, so the two
// stay distinguishable on the card.
QString importo(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecDet, true);
}

} // namespace

using namespace cartella;

// The work table is opened on the shared database of FDB, and the lookup combos use its tables, so
// FDB must exist before a card is constructed. No table row is read here; that is left to
// FormActivate.
TFcartella::TFcartella(QWidget *parent)
    : QDialog(parent), Tarticolo(&FDB->Database, QStringLiteral("ARTICOLO"))
{
    setObjectName(QStringLiteral("Fcartella"));
    setWindowTitle(QStringLiteral("Cartella Articolo"));
    setModal(true);

    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(0, 0, 0, 0);
    tutto->addWidget(headerBand(QStringLiteral("SCHEDA ARTICOLO"), this));

    auto *corpo = backgroundPicture(QStringLiteral("Sfondo"), this);
    tutto->addWidget(corpo, 1);
    auto *griglia = new QGridLayout(corpo);

    // Each editor is created and bound with the same column name, so adding a plain field to the
    // card takes one call here plus its place in the layout and in the Enter chain.
    auto edit = [this](const char *colonna) {
        auto *e = new plat::DBEdit(testo(colonna), this);
        e->setDataSource(&Tarticolo, testo(colonna));
        return e;
    };

    // Codes, description, category and supplier.
    auto *codici = new QGridLayout;
    ECodeDue = edit("CODEDUE");
    EBarcode = edit("BARCODE");
    QFont fisso = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fisso.setBold(true);
    EBarcode->setFont(fisso);
    EDescrizione = edit("DESCRIZION");
    CCategoria = new plat::DBLookupCombo(QStringLiteral("NUMCAT"), this);
    CCategoria->setDataSource(&Tarticolo, QStringLiteral("NUMCAT"));
    CFornitore = new plat::DBLookupCombo(QStringLiteral("NUMFOR"), this);
    CFornitore->setDataSource(&Tarticolo, QStringLiteral("NUMFOR"));
    BNuovaCategoria = new QPushButton(QStringLiteral("Nuova Categoria"), this);
    BNuovaCategoria->setObjectName(QStringLiteral("BNuovaCategoria"));
    BNuovoFornitore = new QPushButton(QStringLiteral("Nuovo Fornitore"), this);
    BNuovoFornitore->setObjectName(QStringLiteral("BNuovoFornitore"));
    codici->addWidget(new QLabel(QStringLiteral("Codice"), this), 0, 0);
    codici->addWidget(ECodeDue, 0, 1);
    codici->addWidget(new QLabel(QStringLiteral("Barcode"), this), 0, 2);
    codici->addWidget(EBarcode, 0, 3);
    codici->addWidget(new QLabel(QStringLiteral("Descrizione"), this), 1, 0);
    codici->addWidget(EDescrizione, 1, 1, 1, 3);
    codici->addWidget(new QLabel(QStringLiteral("Categoria"), this), 2, 0);
    codici->addWidget(CCategoria, 2, 1, 1, 2);
    codici->addWidget(BNuovaCategoria, 2, 3);
    codici->addWidget(new QLabel(QStringLiteral("Fornitore"), this), 3, 0);
    codici->addWidget(CFornitore, 3, 1, 1, 2);
    codici->addWidget(BNuovoFornitore, 3, 3);
    griglia->addLayout(codici, 0, 0, 1, 2);

    // Purchase and sale price lists.
    auto *listini = new QHBoxLayout;
    auto *acquisto = new QGroupBox(QStringLiteral("LISTINO ACQUISTO"), this);
    auto *ga = new QGridLayout(acquisto);
    EPrezzoAcq = edit("PREZZOACQ");
    EScoAcq = edit("SCOACQ");
    // Captions above their boxes, so the four lists side by side leave each price the room of
    // its whole figure at 800 x 600.
    ga->addWidget(new QLabel(QStringLiteral("Prezzo"), this), 0, 0);
    ga->addWidget(EPrezzoAcq, 1, 0);
    ga->addWidget(new QLabel(QStringLiteral("Sconto %"), this), 2, 0);
    ga->addWidget(EScoAcq, 3, 0);
    listini->addWidget(acquisto);
    // The arrays are indexed from 0 to 2, but the captions and the recalculation methods count the
    // lists from 1, hence the n + 1 here and in the handlers below.
    for (int n = 0; n < 3; ++n) {
        auto *vendita = new QGroupBox(QStringLiteral("LISTINO VENDITA %1").arg(n + 1), this);
        auto *gv = new QGridLayout(vendita);
        ERicarico[n] = edit(kRicarichi[n]);
        EPrezzo[n] = edit(kPrezzi[n]);
        CIvaInc[n] = new plat::DBCheckBox(testo(kIvaInc[n]), QStringLiteral("IVA inc."), this);
        CIvaInc[n]->setDataSource(&Tarticolo, testo(kIvaInc[n]));
        gv->addWidget(new QLabel(QStringLiteral("Ricarico %"), this), 0, 0);
        gv->addWidget(ERicarico[n], 1, 0);
        gv->addWidget(CIvaInc[n], 1, 1);
        gv->addWidget(new QLabel(QStringLiteral("Prezzo"), this), 2, 0);
        gv->addWidget(EPrezzo[n], 3, 0, 1, 2);
        listini->addWidget(vendita);
    }
    griglia->addLayout(listini, 1, 0, 1, 2);

    // The other article data.
    auto *altri = new QGroupBox(this);
    auto *go = new QGridLayout(altri);
    EIva = edit("IVA");
    CMisura = new plat::DBComboBox(QStringLiteral("MISURA"), this);
    CMisura->setDataSource(&Tarticolo, QStringLiteral("MISURA"));
    CMisura->setEditable(true);
    EScorta = edit("SCORTA");
    ECarico = edit("CARICO");
    ESconto = edit("SCONTO");
    EProvvigione = edit("PROVVIGION");
    EImballo = edit("IMBALLO");
    EPeso = edit("PESO");
    EUbicazione = edit("UBICAZIONE");
    EReparto = edit("REPARTO");
    // One character at most can be typed for the department; a new article starts with 1.
    EReparto->setMaxLength(1);
    const std::pair<QString, QWidget *> campi[] = {{QStringLiteral("IVA (%)"), EIva},
                                                   {QStringLiteral("U.M."), CMisura},
                                                   {QStringLiteral("Scorta minima"), EScorta},
                                                   {QStringLiteral("Carico iniziale"), ECarico},
                                                   {QStringLiteral("Sconto Vendita %"), ESconto},
                                                   {QStringLiteral("Provvigione %"), EProvvigione},
                                                   {QStringLiteral("Q.ta x Collo"), EImballo},
                                                   {QStringLiteral("Peso (Kg)"), EPeso},
                                                   {QStringLiteral("Scaffale"), EUbicazione},
                                                   {QStringLiteral("Reparto"), EReparto}};
    // Two columns of five, so the card with its buttons fits an 800 x 600 screen.
    int riga = 0;
    // Entries fill the left pair of columns downwards and then the right pair. "Q.ta x Collo" is
    // entry 6: row 6 % 5 = 1, label in column 6 / 5 * 2 = 2 and its editor in column 3.
    for (const auto &[etichetta, campo] : campi) {
        go->addWidget(new QLabel(etichetta, this), riga % 5, riga / 5 * 2);
        go->addWidget(campo, riga % 5, riga / 5 * 2 + 1);
        ++riga;
    }
    griglia->addWidget(altri, 2, 0);

    // Notes and photo.
    Pagine = new QTabWidget(this);
    Pagine->setObjectName(QStringLiteral("Pagine"));
    MNote = new plat::DBMemo(QStringLiteral("NOTE"), this);
    MNote->setDataSource(&Tarticolo, QStringLiteral("NOTE"));
    Pagine->addTab(MNote, QStringLiteral("Note"));
    auto *foto = new QWidget(this);
    auto *vf = new QVBoxLayout(foto);
    IFoto = new plat::DBImage(QStringLiteral("FOTO"), foto);
    IFoto->setDataSource(&Tarticolo, QStringLiteral("FOTO"));
    IFoto->setMinimumSize(200, 150);
    BScegli = new QPushButton(QStringLiteral("Scegli..."), foto);
    BScegli->setObjectName(QStringLiteral("BScegli"));
    BElimina = new QPushButton(QStringLiteral("Elimina"), foto);
    BElimina->setObjectName(QStringLiteral("BElimina"));
    auto *bf = new QHBoxLayout;
    bf->addWidget(BScegli);
    bf->addWidget(BElimina);
    vf->addWidget(IFoto, 1);
    vf->addLayout(bf);
    Pagine->addTab(foto, QStringLiteral("Foto"));
    griglia->addWidget(Pagine, 2, 1);

    BSalva = new QPushButton(QStringLiteral("Salva"), this);
    BSalva->setObjectName(QStringLiteral("BSalva"));
    BAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    BAnnulla->setObjectName(QStringLiteral("BAnnulla"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(BSalva);
    bottoni->addWidget(BAnnulla);
    griglia->addLayout(bottoni, 3, 0, 1, 2);

    // The search finds just the buttons that already exist, so this loop has to stay after the
    // last one is created. Otherwise QDialog would let Enter press a button.
    for (QPushButton *b : findChildren<QPushButton *>()) { // Enter moves between fields, never saves
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    resize(800, 600);

    // The units of the settings file.
    const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    // The last argument is the list used when the settings hold no UM entry. The combo is
    // editable, so a unit outside the list can still be typed.
    CMisura->setItems(Unita(ini.readString(QStringLiteral("GENERALI"), QStringLiteral("UM"),
                                           QStringLiteral("PZ,KG,MQ,MC,ML,GR,LT"))));

    // The lookup lists are the database module's shared tables, so an entry added anywhere shows.
    CCategoria->setLookup(&FDB->TCategorie, QStringLiteral("NUMREG"), QStringLiteral("NOME"));
    // Suppliers are looked up by CODICE, whereas categories are looked up by NUMREG; NUMFOR
    // therefore holds a supplier code.
    CFornitore->setLookup(&FDB->TFornitori, QStringLiteral("CODICE"), QStringLiteral("NOME"));

    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::CardColor);

    // The order here is the order in which Enter moves the focus. The sale prices form a chain of
    // their own, so Enter on a price goes to the next price list. FormActivate also uses both
    // lists to enable or disable the fields, so an editor left out of them misses both behaviours.
    m_catena = {ECodeDue, EBarcode,    EDescrizione, CCategoria,   CFornitore,   EPrezzoAcq,   EScoAcq,
                EIva,     CMisura,     EScorta,      ECarico,      ESconto,      EProvvigione, EImballo,
                EPeso,    EUbicazione, EReparto,     ERicarico[0], ERicarico[1], ERicarico[2]};
    m_catenaPrezzi = {EPrezzo[0], EPrezzo[1], EPrezzo[2]};
    for (QWidget *w : m_catena + m_catenaPrezzi)
        w->installEventFilter(this);
    CMisura->lineEdit()->installEventFilter(this); // an editable combo types into its own line

    // Handlers.
    connect(BSalva, &QPushButton::clicked, this, &TFcartella::BSalvaClick);
    connect(BAnnulla, &QPushButton::clicked, this, &TFcartella::BAnnullaClick);
    plat::InstallaTasti(this, {BAnnulla, BSalva, nullptr, {}});
    connect(BNuovaCategoria, &QPushButton::clicked, this, &TFcartella::BNuovaCategoriaClick);
    connect(BNuovoFornitore, &QPushButton::clicked, this, &TFcartella::BNuovoFornitoreClick);
    connect(BScegli, &QPushButton::clicked, this, &TFcartella::BScegliClick);
    connect(BElimina, &QPushButton::clicked, this, &TFcartella::BEliminaClick);
    // The textEdited signal comes from the user's typing and not from text set by the program, so
    // loading a row does not run these handlers. AggiornaSalva comes second so that it sees the
    // text as maiuscolo leaves it.
    for (plat::DBEdit *e : {ECodeDue, EBarcode, EDescrizione, EUbicazione})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            maiuscolo(e);
            AggiornaSalva();
        });
    for (int n = 0; n < 3; ++n) {
        // The bounds are infinite because a mark-up may be negative or above 100, unlike the
        // discounts, which are held between 0 and 100. Prices are worked out again only once the
        // entry is accepted and reads as a number; a half-typed figure leaves them alone.
        connect(ERicarico[n], &QLineEdit::textEdited, this, [this, n] {
            if (!m_caricamento && !m_chiusura &&
                accetta(ERicarico[n], testo(kRicarichi[n]), -HUGE_VAL, HUGE_VAL,
                        QStringLiteral("Ricarico %")) &&
                ERicarico[n]->hasValidValue())
                RicaricoChange(n + 1);
        });
        connect(EPrezzo[n], &QLineEdit::textEdited, this, [this, n] {
            if (EPrezzo[n]->hasValidValue())
                PrezzoChange(n + 1);
        });
        // The order matters: rifiutato deals with the refused text first, so the recalculation
        // starts from the value that is back in the field.
        connect(ERicarico[n], &plat::DBEdit::invalidValue, this, [this, n](const QString &t) {
            rifiutato(t);
            RicaricoChange(n + 1);
        });
        connect(EPrezzo[n], &plat::DBEdit::invalidValue, this, [this, n](const QString &t) {
            rifiutato(t);
            PrezzoChange(n + 1);
        });
        // The flag is up just for the length of the call and tells PrezzoChange that the VAT box
        // was clicked, not that a price was typed. The clicked signal is not sent when the program
        // sets the box, so loading a row does not come through here.
        connect(CIvaInc[n], &QCheckBox::clicked, this, [this, n] {
            m_daCasella = true;
            PrezzoChange(n + 1);
            m_daCasella = false;
        });
    }
    // Purchase price and VAT rate share one handler because a change in either can alter the sale
    // side of the card.
    for (plat::DBEdit *e : {EPrezzoAcq, EIva}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            if (e->hasValidValue())
                CostoChange();
        });
    }
    // The purchase discount is part of the cost too, but it must first pass the range from 0 to
    // 100; a refused entry never reaches CostoChange.
    connect(EScoAcq, &QLineEdit::textEdited, this, [this] {
        if (!m_caricamento && !m_chiusura &&
            accetta(EScoAcq, QStringLiteral("SCOACQ"), 0, 100, QStringLiteral("Sconto % d'acquisto")) &&
            EScoAcq->hasValidValue())
            CostoChange();
    });
    // A number that cannot be read is refused when its field is left: the value before the typing
    // is back, and what follows from it is worked out again from that value.
    for (plat::DBEdit *e : {EPrezzoAcq, EIva, EScoAcq}) {
        connect(e, &plat::DBEdit::invalidValue, this, [this](const QString &t) {
            rifiutato(t);
            CostoChange();
        });
    }
    for (plat::DBEdit *e : {EScorta, ECarico, ESconto, EProvvigione, EImballo, EPeso, EReparto})
        connect(e, &plat::DBEdit::invalidValue, this, &TFcartella::rifiutato);
    // The sale discount is checked while it is typed, but no price is worked out from it here.
    // BSalvaClick checks the stored value once more.
    connect(ESconto, &QLineEdit::textEdited, this, [this] {
        if (!m_caricamento && !m_chiusura)
            accetta(ESconto, QStringLiteral("SCONTO"), 0, 100, kSconto);
    });
    // The activated signal comes from a choice made by the user. The row keeps the category's name
    // beside its number, so the text has to follow the choice; writing it needs a row in edit or
    // insert state, hence the guard.
    connect(CCategoria, &QComboBox::activated, this, [this](int) {
        if (m_caricamento || m_chiusura || !inModifica())
            return;
        Tarticolo.fieldByName(QStringLiteral("CATEGORIA")).setString(CCategoria->currentText());
    });
}

// The comparison matters: if the global pointer already refers to another card, destroying this
// one must not clear it.
TFcartella::~TFcartella()
{
    if (Fcartella == this)
        Fcartella = nullptr;
}

// ---- Set-up -------------------------------------------------------------------------------

int TFcartella::Apri(bool nuovo)
{
    // The mode has to be set before exec(), which runs FormActivate and branches on it. The result
    // is the dialog's code: accepted after a save, rejected after a cancel.
    Nuovo = nuovo ? 1 : 0;
    return exec();
}

// Prepares the card without showing it and tells whether a row is ready. A later exec() prepares
// it again from the start, so values put into the row of a new article in between are lost.
bool TFcartella::Prepara(bool nuovo)
{
    Nuovo = nuovo ? 1 : 0;
    return FormActivate();
}

// The outcome of the preparation is not tested: without a record the card still opens, with its
// save button disabled, and can be cancelled.
int TFcartella::exec()
{
    FormActivate();
    return QDialog::exec();
}

// Fields can be written only while this is true, so the handlers that change the row ask it first.
// A closed table answers false before its state is looked at.
bool TFcartella::inModifica() const
{
    return Tarticolo.active() &&
           (Tarticolo.state() == db::Table::State::Edit || Tarticolo.state() == db::Table::State::Insert);
}

// Brings the card to a fresh state for the mode in Nuovo and returns whether a row is ready. It
// may run again on a card already used, as rileggi does, so it first closes the table and drops
// what the previous article left behind.
bool TFcartella::FormActivate()
{
    // A price reads whole up to the largest its column holds with the price decimals.
    {
        // With two price decimals this is 1e9 - 0.01, that is 999999999.99, and the price boxes
        // are made wide enough for that figure as formatted.
        const QString massimo = FormatNumero(1e9 - std::pow(10.0, -DecDet), DecDet);
        for (plat::DBEdit *e : {EPrezzoAcq, EPrezzo[0], EPrezzo[1], EPrezzo[2]}) {
            QStyleOptionFrame o;
            o.initFrom(e);
            const int cornice = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e);
            const QMargins m = e->textMargins();
            // 4: the two pixels a line edit keeps inside its frame on each side.
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(massimo) + cornice + m.left() + m.right() +
                               4 + 2);
        }
    }
    // Stays up until the row is loaded and the focus placed, so that filling the editors is not
    // mistaken for typing and no price is recalculated.
    m_caricamento = true;
    m_senzaRecord = false;
    // A completed save is what leaves a description here; a failed save and a cancel clear it, so
    // it is empty when nothing was stored.
    Descrizione.clear();
    // Remembered mark-ups and prices belong to one article; kept over, they would enter the
    // calculations of the next.
    for (std::optional<double> &r : m_ricaricoEsatto)
        r.reset();
    for (std::optional<double> &p : m_prezzoSenzaCosto)
        p.reset();
    try {
        Tarticolo.close();
        m_chiusura = false;
        for (plat::DBEdit *e : {EPrezzoAcq, EPrezzo[0], EPrezzo[1], EPrezzo[2]})
            e->setDisplayFormat(importo);
        // These tables are shared and may already be open, in which case a refresh brings in rows
        // added elsewhere. The combos reload afterwards, since their lists come from these tables.
        for (db::Table *t : {&FDB->TCategorie, &FDB->TFornitori}) {
            if (t->active())
                t->refresh();
            else
                t->open();
        }
        CCategoria->reloadList();
        CFornitore->reloadList();

        if (Nuovo == 1) {
            // The number is just proposed: the counter is not moved until the save, so a cancelled
            // card uses none up. Numbers from kFineNumeriArticolo upwards are not given out; the
            // card then has no record.
            const int numero = NumeriArticolo(FDB->Database).prossimo();
            if (numero >= kFineNumeriArticolo) {
                plat::dialogs().error(MsgNumeriArticoloEsauriti());
                m_senzaRecord = true;
            } else {
                Tarticolo.open();
                // Emptying comes before the append, so that a row left by an earlier card does not
                // stay beside the new one.
                SvuotaLavoro(Tarticolo, QStringLiteral("apertura della scheda articolo N° %1").arg(numero));
                Tarticolo.append();
                auto f = [this](const char *c) { return Tarticolo.fieldByName(testo(c)); };
                // Codice is the article's key, while m_numeroMostrato remembers which number the
                // automatic codes were made from. The save compares it with the number finally
                // given.
                Codice = m_numeroMostrato = numero;
                f("NUMREG").setInteger(numero);
                f("CODICE").setString(QString::number(numero));
                f("CODEDUE").setString(CodiceUtente(numero));
                // Zeros are written explicitly because a null price would show as an empty box.
                for (const char *c : {"SCORTA", "CARICO", "PREZZOACQ", "PRZBASE1", "PRZBASE2", "PRZBASE3"})
                    f(c).setFloat(0);
                f("INGROSSO").setBoolean(false);
                {
                    // The proposed VAT rate comes from the first row of CONFIG; with an empty
                    // table it is 0.
                    db::Table config(&FDB->Database, QStringLiteral("CONFIG"));
                    config.open();
                    config.first();
                    f("IVA").setFloat(
                        config.isEmpty() ? 0 : config.fieldByName(QStringLiteral("IMPOBOL")).asFloat());
                }
                f("MISURA").setString(QStringLiteral("PZ"));
                // Without the settings form the VAT boxes start unticked and no barcode is
                // proposed.
                const bool ivaInclusa = FConfig && FConfig->Prezzoiva->isChecked();
                for (const char *c : kIvaInc)
                    f(c).setBoolean(ivaInclusa);
                f("REPARTO").setInteger(1);
                // When automatic barcodes are off the field stays empty, and the save asks the
                // user for one.
                if (FConfig && FConfig->AutoBarCode->isChecked())
                    f("BARCODE").setString(BarcodeAutomatico(numero));
            }
        } else {
            // The article must already have been copied into the work table; this branch takes its
            // first row and does not search the archive. An empty table means there is nothing to
            // edit.
            Tarticolo.open();
            Tarticolo.first();
            if (Tarticolo.isEmpty()) {
                m_senzaRecord = true;
            } else {
                // This number is the key used later to copy the row to the archive, or to fetch it
                // again after a conflict.
                Codice = Tarticolo.fieldByName(QStringLiteral("CODICE")).asInteger();
                Tarticolo.edit();
            }
        }

        // The narrower of the work table's and the archive's definitions decides what an entry may hold.
        m_limiti.clear();
        db::Table articoli(&FDB->Database, QStringLiteral("ARTICOLI"));
        articoli.open();
        for (const char *c : {"SCOACQ", "SCONTO", "RICARICO", "RICARING", "RICARTRE"}) {
            db::FieldDef d = articoli.fieldByName(testo(c)).def();
            if (Tarticolo.active()) {
                const db::FieldDef w = Tarticolo.fieldByName(testo(c)).def();
                // For example, an archive column 8 wide with 2 decimals leaves 6 places, and a
                // work column 6 wide with 2 decimals leaves 4; as 4 < 6, the work definition
                // becomes the limit.
                if (w.width - w.decimals < d.width - d.decimals || w.decimals < d.decimals)
                    d = w;
            }
            m_limiti.insert(testo(c), d);
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // A database failure is treated like a missing record: the code below still runs and
        // switches the fields and the save button off.
        m_senzaRecord = true;
    }

    setWindowTitle(Nuovo == 1 ? QStringLiteral("Nuovo Articolo") : QStringLiteral("Modifica Articolo"));
    for (QWidget *w : m_catena + m_catenaPrezzi)
        w->setEnabled(!m_senzaRecord);
    // SchedaFornitore is a callback supplied from outside the card; until it is set the button has
    // nothing to open and stays disabled.
    BNuovoFornitore->setEnabled(!m_senzaRecord && bool(SchedaFornitore));
    for (QPushButton *b : {BNuovaCategoria, BScegli, BElimina})
        b->setEnabled(!m_senzaRecord);
    ECodeDue->setFocus();
    ricorda();
    m_caricamento = false;
    // A new card starts with the save button off, since its description is still empty; typing in
    // the text fields then runs AggiornaSalva. An existing article can be saved at once.
    BSalva->setEnabled(!m_senzaRecord && Nuovo != 1);
    return !m_senzaRecord;
}

// ---- Keyboard -----------------------------------------------------------------------------

bool TFcartella::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // The combo's inner line receives the keys but the chain lists the combo itself, so
            // the line is mapped back to it before the search.
            QWidget *campo = watched == CMisura->lineEdit() ? CMisura : static_cast<QWidget *>(watched);
            for (const QList<QWidget *> *catena : {&m_catena, &m_catenaPrezzi}) {
                const int i = catena->indexOf(campo);
                if (i >= 0) {
                    // The remainder wraps the chain round: from the last of its 20 fields, index
                    // 19, (19 + 1) % 20 gives 0, the code. Returning true consumes the key, so the
                    // dialog never sees this Enter.
                    catena->at((i + 1) % catena->size())->setFocus();
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Save and cancel ----------------------------------------------------------------------

bool TFcartella::presente(const QString &tag, const QString &valore)
{
    // An empty code is never reported as a duplicate. The search uses a table object of its own,
    // opened on the index named by tag, so the card's row is not moved.
    if (valore.trimmed().isEmpty())
        return false;
    db::Table articoli(&FDB->Database, QStringLiteral("ARTICOLI"), tag);
    articoli.open();
    return articoli.findKey(valore);
}

// Checks the entries, then stores the card in one transaction and closes it. Each refusal before
// the write gives its message and leaves the card open for correction.
void TFcartella::BSalvaClick()
{
    if (m_senzaRecord || !inModifica())
        return;
    // What "Salva" waits for, said when it is pressed all the same (leaving with typed work).
    for (const auto &[campo, motivo] :
         {std::pair{ECodeDue, QStringLiteral("Devi inserire il Codice!")},
          std::pair{EBarcode, QStringLiteral("Devi inserire il Barcode!")},
          std::pair{EDescrizione, QStringLiteral("Devi inserire la Descrizione!")}}) {
        // The first missing entry stops the save and takes the focus, so the user is told about
        // one at a time, in the order listed.
        if ((campo == EBarcode ? campo->text() : LTrim(campo->text())).isEmpty()) {
            plat::dialogs().error(motivo);
            campo->setFocus();
            return;
        }
    }
    // A discount no document could take is not stored (whatever brought it here).
    for (const auto &[motivo, campo] :
         {std::pair{ScontoArticoloFuoriIntervallo(Tarticolo.fieldByName(QStringLiteral("SCONTO")).asFloat()), ESconto},
          std::pair{ScontoAcquistoFuoriIntervallo(Tarticolo.fieldByName(QStringLiteral("SCOACQ")).asFloat()),
                    EScoAcq}}) {
        // An empty text means the discount is within range. The figures come from the row and not
        // from the typing checks, so a value loaded from the archive is tested as well.
        if (motivo.isEmpty())
            continue;
        plat::dialogs().error(motivo);
        campo->setFocus();
        return;
    }
    const plat::BusyCursor clessidra;
    auto f = [this](const char *c) { return Tarticolo.fieldByName(testo(c)); };
    // Taken before the transaction because undoing it also undoes the work row; the catch block
    // puts these values back. It is declared outside the try so that it is still reachable there.
    const QVariantList digitati = ValoriRiga(Tarticolo);
    try {
        // Counter, work row, memo and article row: all on disk or none.
        db::Transaction salva(FDB->Database, QStringLiteral("scheda articolo \"%1\"")
                                                 .arg(f("DESCRIZION").asString().trimmed()));
        if (Nuovo == 1) {
            // The number is taken now: an article created since the card opened keeps its own.
            const int numero = NumeriArticolo(FDB->Database).prossimo();
            if (numero >= kFineNumeriArticolo) {
                plat::dialogs().error(MsgNumeriArticoloEsauriti());
                return;
            }
            // If the card showed 120 and that number was taken meanwhile, this article gets 121: a
            // barcode still equal to the one made from 120 is remade from 121, while one typed by
            // hand stays as it is.
            if (numero != m_numeroMostrato) {
                // Codes the card made from the number shown follow the number given.
                if (f("CODEDUE").asString() == CodiceUtente(m_numeroMostrato))
                    f("CODEDUE").setString(CodiceUtente(numero));
                if (f("BARCODE").asString() == BarcodeAutomatico(m_numeroMostrato))
                    f("BARCODE").setString(BarcodeAutomatico(numero));
                // Kept in step with the codes just remade, so that pressing save again after a
                // refusal below compares them with the right number.
                m_numeroMostrato = numero;
            }
            // Duplicates are looked for after the renumbering, since it may have changed both
            // codes. The test is confined to new articles: an existing one would find its own
            // archive row.
            if (presente(QStringLiteral("BARCODE"), f("BARCODE").asString())) {
                plat::dialogs().error(
                    QStringLiteral("Il Barcode assegnato all'articolo è già presente in archivio"));
                EBarcode->setFocus();
                return;
            }
            if (presente(QStringLiteral("CODEDUE"), f("CODEDUE").asString())) {
                plat::dialogs().error(
                    QStringLiteral("Il Codice assegnato all'articolo è già presente in archivio"));
                ECodeDue->setFocus();
                return;
            }
            // The counter moves inside the transaction, so a save that fails gives the number
            // back.
            SetCounter(FDB->Database, QStringLiteral("ARTICOLI"), numero);
            Codice = numero;
            f("NUMREG").setInteger(numero);
            f("CODICE").setString(QString::number(numero));
        }
        // From here on the row is written by the program, and the handlers must not take these
        // changes for typing.
        m_caricamento = true;
        // These members keep the saved article's data available after the card closes; they are
        // read now because the work table is closed a few lines below.
        Descrizione = f("DESCRIZION").asString();
        PrezzoAcq = f("PREZZOACQ").asFloat();
        CodeDue = f("CODEDUE").asString();
        BarCode = f("BARCODE").asString();
        Fornitore = CFornitore->currentText();
        NumFor = CFornitore->currentKey();
        // The names are stored beside the keys NUMFOR and NUMCAT, taken from what the combos show
        // at this moment.
        f("FORNITORE").setString(CFornitore->currentText());
        f("CATEGORIA").setString(CCategoria->currentText());
        for (int i = 0; i < 3; ++i) {
            double netto = f(kPrezzi[i]).asFloat();
            // A price that includes VAT is divided by one plus the rate: 122 at 22% is 122 / 1.22
            // = 100 net. With the box unticked the price is already net and is just rounded to the
            // price decimals.
            if (f(kIvaInc[i]).asBoolean())
                netto = netto / (f("IVA").asFloat() * 0.01 + 1);
            f(kNetti[i]).setFloat(Arrotonda(netto, DecDet));
        }
        // The row must be posted before it can be copied, and the table is closed before
        // WorkToArchive uses it. m_chiusura goes up before the close so that the emptied editors
        // set nothing off. The commit comes last, covering the counter and both tables.
        Tarticolo.post();
        m_chiusura = true;
        Tarticolo.close();
        WorkToArchive(FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("ARTICOLO"), Codice,
                      QStringLiteral("CODICE"));
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        Descrizione.clear();
        m_caricamento = false;
        m_chiusura = false;
        // When the failure is reported as Changed, an existing article is loaded again from the
        // archive, and the typed values give way to it. A new article has no archive row to
        // reread, so it goes on to the recovery below.
        if (e.cause() == db::DbError::Cause::Changed && Nuovo != 1) {
            rileggi();
            return;
        }
        try {
            // The save was undone, the work row with it: the card holds what was typed again.
            if (!Tarticolo.active())
                Tarticolo.open();
            // A row still being edited keeps its values and needs nothing. Otherwise the first row
            // is reopened for editing, or a new one is appended if the undo left the table empty,
            // and the typed values are put back.
            if (!inModifica()) {
                Tarticolo.first();
                if (Tarticolo.isEmpty())
                    Tarticolo.append();
                else
                    Tarticolo.edit();
                m_caricamento = true; // the values as typed, nothing worked out again
                RimettiValori(Tarticolo, digitati);
                m_caricamento = false;
            }
        } catch (const db::DbError &) {
            m_caricamento = false; // the first message said what failed; the card stays as it is
        }
        return;
    }
    // Reached after the commit alone, so an accepted card means the article is on disk.
    accept();
}

// Replaces the card's contents with the archive's present row. The work table is closed first so
// that it can be refilled, then FormActivate picks up the new row in edit mode; unsaved typing is
// lost.
void TFcartella::rileggi()
{
    chiudi();
    try {
        ArchiveToWork(FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("ARTICOLO"), Codice,
                      QStringLiteral("CODICE"));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message()); // the article is gone or cannot be read: nothing to show
        BAnnullaClick();
        return;
    }
    FormActivate();
}

// Both flags go up before the table is touched, because closing it empties the bound editors. They
// stay up until FormActivate lowers them. A pending edit is cancelled first, so that the close has
// nothing to write.
void TFcartella::chiudi()
{
    m_caricamento = true;
    m_chiusura = true;
    if (inModifica())
        Tarticolo.cancel();
    Tarticolo.close();
}

void TFcartella::BAnnullaClick()
{
    chiudi();
    Descrizione.clear();
    // The base class method is named on purpose: this class's own reject() calls back here and
    // would never end.
    QDialog::reject();
}

// QDialog sends Escape and the window's close button here, so these ways out also release the work
// table.
void TFcartella::reject()
{
    BAnnullaClick();
}

// ---- Category, supplier, photo ------------------------------------------------------------

void TFcartella::BNuovaCategoriaClick()
{
    if (!inModifica())
        return;
    QString nome;
    if (!plat::dialogs().input(QStringLiteral("Nuova Categoria"), QStringLiteral("Inserisci nominativo"),
                               nome))
        return;
    try {
        // The counter and the category row are stored together: if the row cannot be written, its
        // number is not used up.
        db::Transaction salva(FDB->Database, QStringLiteral("categoria \"%1\"").arg(nome));
        const int numero = NextCounter(FDB->Database, QStringLiteral("CATEGORIE"), 1);
        db::Table &categorie = FDB->TCategorie;
        if (!categorie.active())
            categorie.open();
        categorie.append();
        categorie.fieldByName(QStringLiteral("NOME")).setString(nome);
        categorie.fieldByName(QStringLiteral("NUMREG")).setInteger(numero);
        categorie.post();
        salva.commit();
        // The list is reloaded before the key is set, so the combo can already find the new
        // category and show its name. This follows the commit, so the category stays in the
        // archive even if the article is then cancelled.
        CCategoria->reloadList();
        Tarticolo.fieldByName(QStringLiteral("CATEGORIA")).setString(nome);
        Tarticolo.fieldByName(QStringLiteral("NUMCAT")).setInteger(numero);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFcartella::BNuovoFornitoreClick()
{
    if (!inModifica() || !SchedaFornitore)
        return;
    int codice = 0;
    QString nome;
    // The callback fills in both code and name; a false result or an empty name leaves the
    // article's supplier as it was.
    if (!SchedaFornitore(codice, nome) || nome.isEmpty())
        return;
    try {
        // The supplier was stored by another form, so an open table is refreshed before the combo
        // rebuilds its list from it.
        if (FDB->TFornitori.active())
            FDB->TFornitori.refresh();
        CFornitore->reloadList();
        // The supplier's code is written as text, unlike the category's number, and its name goes
        // beside it in the row.
        Tarticolo.fieldByName(QStringLiteral("NUMFOR")).setString(QString::number(codice));
        Tarticolo.fieldByName(QStringLiteral("FORNITORE")).setString(nome);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFcartella::BScegliClick()
{
    if (!inModifica())
        return;
    plat::FileRequest richiesta;
    richiesta.filter =
        QStringLiteral("Immagini in formato Bitmap|*.bmp|Immagini in formato GIF|*.gif|*.jpg|*.jpg");
    QString scelto;
    if (!plat::dialogs().openFile(richiesta, scelto))
        return;
    // The picture goes from the file straight into the field, as a bitmap; the clipboard is the user's.
    QImageReader lettore(scelto);
    const QImage immagine = lettore.read();
    QByteArray bmp;
    if (!immagine.isNull()) {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        // The conversion to 24 bits per pixel drops any transparency and gives the field a bitmap
        // whatever the format chosen. If the file could not be read this step is skipped and the
        // byte array stays empty.
        immagine.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    }
    // The photo field is not touched when there are no bytes, so a failed choice keeps the
    // previous picture.
    if (bmp.isEmpty() || !IFoto->loadPicture(bmp))
        plat::dialogs().error(
            QStringLiteral("Impossibile leggere l'immagine \"%1\": %2").arg(scelto, erroreImmagine(lettore)));
}

void TFcartella::BEliminaClick()
{
    if (!inModifica())
        return;
    // Deleting loads the blank picture kept in the program's folder. If that file is absent or the
    // field refuses it, the field is cleared instead.
    QFile vuota(PathProgramma + QStringLiteral("clear.bmp"));
    if (!vuota.open(QIODevice::ReadOnly) || !IFoto->loadPicture(vuota.readAll()))
        IFoto->clearPicture();
}
