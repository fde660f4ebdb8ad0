#include "sales/editor/GrigliaRighe.h"

#include "articles/GrigliaArticoli.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/TypedNumber.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Totali.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

int LarghezzaBarcodeRighe(const QWidget *griglia)
{
    return std::max(95, LarghezzaBarcode(griglia));
}

std::vector<plat::GridColumn> ColonneRighe(int W, int misura, int quantita, int barcode)
{
    const int u = W / 19;
    std::vector<plat::GridColumn> c(9);
    const auto def = [&](int i, const char *campo, const QString &titolo, int larghezza) {
        c[size_t(i)].field = QLatin1String(campo);
        c[size_t(i)].caption = titolo;
        c[size_t(i)].width = larghezza;
    };
    def(cBarcode, "BARCODE", QStringLiteral("Barcode"), barcode);
    c[cBarcode].sample = QStringLiteral("0000000000000"); // an EAN-13 in the grid's own type
    def(cCodedue, "CODEDUE", QStringLiteral("Codice"), 3 * u);
    def(cDescrizione, "DESCRIZION", QStringLiteral("Descrizione"), W - 9 * u);
    def(cMisura, "MISURA", QStringLiteral("U.M."), misura);
    def(cQuantita, "QUANTITA", QStringLiteral("Quantità"), quantita);
    c[cQuantita].text = [](db::Table &t) {
        const db::Field f = t.fieldByName("QUANTITA");
        return f.isNull() ? QString() : FormatQuantita(f.asFloat()).trimmed();
    };
    def(cPrezzo, "PREZZO", QStringLiteral("Prezzo"), 3 * u);
    c[cPrezzo].text = [](db::Table &t) {
        const db::Field f = t.fieldByName("PREZZO");
        return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecDet);
    };
    def(cSconto, "SCONTO", QStringLiteral("Sc.%"), 36);
    def(cImporto, "", QStringLiteral("Importo"), 3 * u);
    c[cImporto].readOnly = true;
    c[cImporto].text = [](db::Table &t) {
        const std::optional<double> a =
            ImportoRiga(t.fieldByName("QUANTITA").asFloat(), t.fieldByName("PREZZO").asFloat(),
                        t.fieldByName("SCONTO").asFloat(), DecDet);
        return a ? FormatNumero(*a, DecDet) : QString();
    };
    def(cIva, "IVA", QStringLiteral("IVA"), 28);
    for (int i : {cQuantita, cPrezzo, cSconto, cImporto, cIva})
        c[size_t(i)].align = Qt::AlignRight | Qt::AlignVCenter;
    LimitaScontoEIva(c[cSconto], c[cIva]);
    return c;
}

void LimitaScontoEIva(plat::GridColumn &sconto, plat::GridColumn &iva)
{
    sconto.refuse = [](db::Table &riga, int n, double v) {
        return ScontoRigaFuoriIntervallo(v, n, riga.fieldByName("DESCRIZION").asString());
    };
    iva.refuse = [](db::Table &riga, int n, double v) {
        return IvaRigaFuoriIntervallo(v, n, riga.fieldByName("DESCRIZION").asString());
    };
}

void OverlayDocumento::nascondi() const
{
    if (prezzo)
        NascondiOverlay(griglia, {descrizione, codice, barcode, prezzo});
    else
        NascondiOverlay(griglia, {descrizione, codice, barcode});
}

void OverlayDocumento::consegna() const
{
    if (prezzo && prezzo->isVisible())
        prezzoDigitato();
    nascondi();
}

void OverlayDocumento::annulla() const
{
    // The text goes back to what the cell holds first: the focus leaving then takes nothing.
    for (QComboBox *c : {descrizione, codice, prezzo})
        if (c && c->isVisible()) {
            c->hidePopup();
            c->setEditText(c->property("iniziale").toString());
        }
    if (barcode->isVisible())
        barcode->setText(barcode->property("iniziale").toString());
    nascondi();
}

QWidget *OverlayDocumento::mostrato() const
{
    for (QWidget *w : {static_cast<QWidget *>(descrizione), static_cast<QWidget *>(codice),
                       static_cast<QWidget *>(barcode), static_cast<QWidget *>(prezzo)})
        if (w && w->isVisible())
            return w;
    return nullptr;
}

bool SpostaCella(plat::DBGrid *griglia, int tasto)
{
    const QModelIndex i = griglia->currentIndex();
    if (!i.isValid())
        return false;
    int riga = i.row(), colonna = i.column();
    const int passo = tasto == Qt::Key_Left || tasto == Qt::Key_Up ? -1 : 1;
    if (tasto == Qt::Key_Up || tasto == Qt::Key_Down) {
        riga += passo;
    } else {
        do
            colonna += passo;
        while (colonna >= 0 && colonna < griglia->model()->columnCount() && griglia->isColumnHidden(colonna));
    }
    const QModelIndex dove = griglia->model()->index(riga, colonna);
    if (!dove.isValid())
        return false;
    // Nothing was typed: what leaves the focus takes nothing.
    griglia->setFocus();
    griglia->setCurrentIndex(dove);
    return true;
}

QWidget *OverlayDocumento::piazza(const std::function<void()> &caricaElenchi) const
{
    const QModelIndex i = griglia->currentIndex();
    if (!i.isValid())
        return nullptr;
    const QRect r = griglia->visualRect(i);
    switch (i.column()) {
    case cDescrizione:
    case cCodedue: {
        caricaElenchi();
        QComboBox *c = i.column() == cDescrizione ? descrizione : codice;
        c->setGeometry(r.adjusted(0, -1, 0, 2));
        const QString testo = griglia->cellText(i.row(), i.column());
        c->setProperty("iniziale", testo);
        c->setProperty("digitato", false);
        c->setEditText(testo);
        c->show();
        c->setFocus();
        return c;
    }
    case cBarcode:
        barcode->setText(griglia->cellText(i.row(), cBarcode));
        barcode->setProperty("iniziale", barcode->text());
        barcode->setProperty("digitato", false);
        barcode->setGeometry(r.adjusted(0, -2, 1, 2));
        barcode->show();
        barcode->setFocus();
        return barcode;
    case cPrezzo:
        if (!prezzo || righe->fieldByName("DESCRIZION").asString().isEmpty())
            return nullptr;
        prezzo->clear();
        // Each choice says its list; the price alone goes into the cell.
        for (int k = 1; k <= 3; ++k)
            prezzo->addItem(QStringLiteral("Listino %1: %2")
                                .arg(k)
                                .arg(LTrim(FormatNumero(righe->fieldByName(QStringLiteral("PREZZO%1").arg(k)).asFloat(),
                                                        DecDet, false))));
        // The row's own price shows; the three list prices are the choices.
        prezzo->setCurrentIndex(-1);
        prezzo->setEditText(LTrim(FormatNumero(righe->fieldByName("PREZZO").asFloat(), DecDet, false)));
        prezzo->setProperty("iniziale", prezzo->currentText());
        prezzo->setProperty("digitato", false);
        prezzo->setProperty("riga", righe->recNo());
        prezzo->setGeometry(r.adjusted(0, -1, 0, 2));
        prezzo->show();
        prezzo->setFocus();
        // A price typed replaces the one proposed.
        prezzo->lineEdit()->selectAll();
        return prezzo;
    default:
        return nullptr;
    }
}

bool OverlayDocumento::cellaLibera() const
{
    return !mostrato();
}

void OverlayDocumento::prezzoScelto(int indice) const
{
    // An editable combo reports the item its text names again when it loses the focus, and by
    // then the cursor may be on another row: only a price chosen for the row the combo stands
    // over, and other than what that row shows, is taken.
    if (indice < 0 || !prezzo->isVisible() || !righe->active() ||
        righe->recNo() != prezzo->property("riga").toInt() ||
        prezzo->itemText(indice) == prezzo->property("iniziale").toString())
        return;
    const char *colonne[] = {"PREZZO1", "PREZZO2", "PREZZO3"};
    try {
        if (righe->state() == db::Table::State::Browse)
            righe->edit();
        const double scelto = righe->fieldByName(colonne[std::clamp(indice, 0, 2)]).asFloat();
        righe->fieldByName("PREZZO").setFloat(scelto);
        const QString testo = LTrim(FormatNumero(scelto, DecDet, false));
        prezzo->setEditText(testo);
        prezzo->setProperty("iniziale", testo); // what the row now holds
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void OverlayDocumento::prezzoDigitato() const
{
    // Only onto the row the combo was placed on, and only a text the user changed.
    const QString testo = prezzo->currentText();
    if (!righe->active() || righe->recNo() != prezzo->property("riga").toInt() ||
        testo == prezzo->property("iniziale").toString())
        return;
    bool ok = false;
    const double digitato = plat::readTypedNumber(testo, &ok);
    if (!ok) {
        // Shown once: the text goes back to the row's price.
        prezzo->setEditText(prezzo->property("iniziale").toString());
        plat::dialogs().error(plat::notANumberMessage(testo));
        return;
    }
    try {
        const db::FieldDef &colonna = righe->fieldByName("PREZZO").def();
        if (!plat::numberFits(digitato, colonna.width, colonna.decimals)) {
            prezzo->setEditText(prezzo->property("iniziale").toString());
            plat::dialogs().error(plat::tooLargeMessage(testo, QStringLiteral("Prezzo"), colonna.width));
            return;
        }
        if (righe->state() == db::Table::State::Browse)
            righe->edit();
        righe->fieldByName("PREZZO").setFloat(digitato);
        prezzo->setProperty("iniziale", testo);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void OverlayDocumento::prezzoInvio(int &inMovimento, int ritorno) const
{
    prezzoDigitato();
    nascondi();
    inMovimento = 1;
    griglia->setFocus();
    try {
        RigaDopo(*righe);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    QCoreApplication::processEvents();
    inMovimento = 0;
    griglia->setCurrentIndex(griglia->model()->index(righe->recNo() - 1, ritorno));
}

void OverlayDocumento::cellaCambiata(int &colonna) const
{
    const int prima = colonna;
    colonna = griglia->currentIndex().column();
    // The price typed goes onto the row before its overlay is hidden (which hands the focus to the
    // grid first: a focused overlay hidden alone moves the cell as Tab does).
    if (prima != colonna && prima == cPrezzo && prezzo && prezzo->isVisible())
        prezzoDigitato();
}

QComboBox *CreaPrezzo(plat::DBGrid *griglia, QObject *filtro)
{
    auto *prezzo = new QComboBox(griglia->viewport());
    prezzo->setObjectName(QStringLiteral("dbprezzo"));
    prezzo->setEditable(true);
    prezzo->setInsertPolicy(QComboBox::NoInsert);
    // A price is typed as it is meant: "3" stays 3, never completed to a list price of 3,20.
    prezzo->setCompleter(nullptr);
    prezzo->installEventFilter(filtro);
    prezzo->lineEdit()->installEventFilter(filtro);
    SegnaDigitato(prezzo, prezzo->lineEdit());
    prezzo->hide();
    return prezzo;
}

namespace {

// The overlay `watched` is, or belongs to; null when it is none.
QWidget *overlayDi(const OverlayDocumento &o, QObject *watched)
{
    for (QComboBox *c : {o.descrizione, o.codice, o.prezzo})
        if (c && (watched == c || watched == c->lineEdit()))
            return c;
    return watched == o.barcode ? o.barcode : nullptr;
}

} // namespace

bool Freccia(const QKeyEvent *k)
{
    const int t = k->key();
    return (t == Qt::Key_Left || t == Qt::Key_Right || t == Qt::Key_Up || t == Qt::Key_Down) &&
           (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void SegnaDigitato(QWidget *overlay, QLineEdit *testo)
{
    QObject::connect(testo, &QLineEdit::textEdited, overlay,
                     [overlay] { overlay->setProperty("digitato", true); });
}

EventoOverlay LeggiEventoOverlay(const OverlayDocumento &o, QObject *watched, QEvent *event, bool manuale)
{
    // A price typed and left by Tab or a click stays, as a bound combo wrote it when left.
    if (event->type() == QEvent::FocusOut && o.prezzo && watched == o.prezzo && o.prezzo->isVisible())
        return EventoOverlay::PrezzoLasciato;
    if (event->type() != QEvent::KeyPress)
        return EventoOverlay::Nessuno;
    auto *k = static_cast<QKeyEvent *>(event);
    // Until the owner types into an overlay, the arrows move between the cells as on the grid.
    if (Freccia(k)) {
        const QWidget *w = overlayDi(o, watched);
        return w && w->isVisible() && !w->property("digitato").toBool() ? EventoOverlay::Freccia
                                                                        : EventoOverlay::Nessuno;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
        return EventoOverlay::Nessuno;
    if (o.prezzo && (watched == o.prezzo || watched == o.prezzo->lineEdit()))
        return EventoOverlay::PrezzoInvio;
    if (watched == o.barcode)
        return EventoOverlay::BarcodeInvio;
    if (InvioInElenco(watched, {o.descrizione, o.codice}))
        return EventoOverlay::ElencoInvio;
    // Enter typed in an overlay reaches the grid too once the overlay is done with it.
    if (watched == o.griglia && !manuale && QApplication::focusWidget() == o.griglia)
        return EventoOverlay::GrigliaInvio;
    return EventoOverlay::Nessuno;
}

bool FiltraEventoOverlay(const OverlayDocumento &o, QObject *watched, QEvent *event, bool manuale,
                         int &inMovimento, int ritorno, const std::function<void()> &barcodeInvio)
{
    switch (LeggiEventoOverlay(o, watched, event, manuale)) {
    case EventoOverlay::PrezzoLasciato:
        o.prezzoDigitato();
        return false;
    case EventoOverlay::PrezzoInvio:
        o.prezzoInvio(inMovimento, ritorno);
        return true;
    case EventoOverlay::BarcodeInvio:
        barcodeInvio();
        return true;
    case EventoOverlay::ElencoInvio:
        return true;
    case EventoOverlay::GrigliaInvio:
        InvioGriglia(o.griglia, *o.righe, cSconto, ritorno);
        return true;
    case EventoOverlay::Freccia:
        SpostaCella(o.griglia, static_cast<QKeyEvent *>(event)->key());
        return true;
    case EventoOverlay::Nessuno:
        break;
    }
    return false;
}

bool ConsegnaCelle(const GrigliaDocumento &g)
{
    // A value the cell refuses stops what was asked (a save, a print) with the cell's message.
    if (g.griglia && !g.griglia->commitEdit())
        return false;
    if (g.chiudiOverlay && !g.chiudiOverlay())
        return false;
    if (g.righe)
        PostaRiga(*g.righe);
    return true;
}

void PerOgniRigaMostrata(const GrigliaDocumento &g, const std::function<void(db::Table &)> &visita)
{
    ConsegnaCelle(g);
    // The walk moves a cursor of its own; should anything touch the grid's meanwhile, the grid
    // and its form hear nothing of it until the walk is over.
    const QSignalBlocker righe(g.righe);
    const QSignalBlocker griglia(g.griglia ? g.griglia->selectionModel() : nullptr);
    PerOgniRiga(*g.righe, visita);
}

QList<QVariantMap> RigheMostrateDaSalvare(const GrigliaDocumento &g, const DatiRiga &dati, int decDet)
{
    QList<QVariantMap> out;
    PerOgniRigaMostrata(g, [&](db::Table &e) { out << RigaDaSalvare(e, dati, decDet); });
    return out;
}

void CollegaElenchi(QObject *form, const OverlayDocumento &o, const std::vector<int> &codiciDescr,
                    const std::vector<int> &codiciCodice, const std::function<void(int)> &descrizioneScelta,
                    const std::function<void(int)> &codiceScelto)
{
    // An editable combo also reports the item its text matches when it loses the focus, to its own
    // list too as Alt+Down opens it: only a choice made while it is shown and its list is not,
    // and other than what the row holds, enters an article.
    const auto scelta = [](QComboBox *c, const std::vector<int> &codici, int i) {
        if (!c->isVisible() || c->view()->isVisible() || i < 0 || i >= int(codici.size()) ||
            c->itemText(i) == c->property("iniziale").toString())
            return 0;
        return codici[size_t(i)];
    };
    QComboBox *descrizione = o.descrizione;
    QComboBox *codice = o.codice;
    QObject::connect(descrizione, &QComboBox::activated, form,
                     [descrizione, &codiciDescr, scelta, descrizioneScelta](int i) {
                         if (const int c = scelta(descrizione, codiciDescr, i))
                             descrizioneScelta(c);
                     });
    QObject::connect(codice, &QComboBox::activated, form,
                     [codice, &codiciCodice, scelta, codiceScelto](int i) {
                         if (const int c = scelta(codice, codiciCodice, i))
                             codiceScelto(c);
                     });
}

void CollegaGrigliaRighe(QObject *form, plat::DBGrid *griglia, db::Table &righe, const int &caricamento,
                         const std::function<bool()> &manuale, const std::function<void()> &invio,
                         const std::function<void()> &ricalcola)
{
    // Enter that takes a value typed into a cell moves on as Enter in the grid does.
    QObject::connect(griglia->itemDelegate(), &QAbstractItemDelegate::closeEditor, form,
                     [manuale, invio](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                         if (hint == QAbstractItemDelegate::SubmitModelCache && !manuale())
                             invio();
                     });
    QObject::connect(griglia, &plat::DBGrid::writeFailed, form,
                     [](const QString &m) { plat::dialogs().error(m); });
    QObject::connect(&righe, &db::Table::fieldChanged, form, [&caricamento, ricalcola](int) {
        if (!caricamento)
            ricalcola();
    });
    db::Table *t = &righe;
    QObject::connect(&righe, &db::Table::stateChanged, form, [t, &caricamento, ricalcola] {
        if (!caricamento && t->active() && t->state() == db::Table::State::Browse)
            ricalcola();
    });
}

bool TrovaBarcode(db::Table &perBarcode, const QString &chiave, QLineEdit *barcode)
{
    bool trovato = false;
    try {
        trovato = perBarcode.findKey(chiave);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    if (!trovato) {
        plat::dialogs().error(QStringLiteral("Articolo inesistente!"));
        // Back where it was typed, selected, so that the next scan replaces it.
        barcode->show();
        barcode->setFocus();
        barcode->selectAll();
    }
    return trovato;
}

bool AggiungiScelto(db::Table &righe, int codice, const std::function<bool(db::Table &)> &occupata,
                    const std::function<void(db::Table &, double)> &aggiungi)
{
    db::Table articolo(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
    try {
        articolo.open();
        if (!TrovaCodice(articolo, QStringLiteral("CODICE"), codice))
            return true;
        PostaRiga(righe);
        // All rows taken by other articles: a row is added at the end.
        const double quantita = RigaPerArticolo(righe, codice, occupata);
        aggiungi(articolo, quantita);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

bool RigaConDescrizione(db::Table &righe)
{
    return !righe.fieldByName("DESCRIZION").asString().isEmpty();
}

bool EliminaRiga(db::Table &righe)
{
    if (!righe.active() || !RigaConDescrizione(righe))
        return false;
    try {
        if (righe.state() != db::Table::State::Browse)
            righe.cancel();
        db::SaveScope salva(*righe.database(), QStringLiteral("righe in modifica"));
        righe.deleteRecord();
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    return true;
}

std::unique_ptr<db::Table> PreparaRighe(db::Table &righe, std::initializer_list<db::Table *> cursori,
                                        int vuote)
{
    righe.close();
    righe.open();
    {
        // One save: the work table is written and flushed once, not emptied and then filled.
        db::SaveScope salva(*righe.database(), QStringLiteral("apertura del documento"));
        SvuotaLavoro(righe, QStringLiteral("apertura del documento"));
        if (vuote > 0)
            PadElementi(righe, vuote);
        salva.commit();
    }
    for (db::Table *t : cursori) {
        t->close();
        t->open();
    }
    auto lettore = std::make_unique<db::Table>(&FDB->Database, QStringLiteral("ELEMENTI"));
    lettore->open();
    return lettore;
}

void TornaAllaRiga(plat::DBGrid *griglia, db::Table &righe, int colonna)
{
    griglia->setFocus();
    griglia->setCurrentIndex(griglia->model()->index(righe.recNo() - 1, colonna));
}

void AggiungiArticolo(QObject *form, plat::DBGrid *griglia, db::Table &righe, int &caricamento,
                      bool postaPrima, const std::function<void()> &riempi,
                      const std::function<void()> &ricalcola, int &ritorno, int colonna,
                      const std::function<void()> &piazza)
{
    caricamento = 1;
    try {
        riempi();
        if (postaPrima)
            PostaRiga(righe);
        RigaDopo(righe);
    } catch (const db::DbError &e) {
        caricamento = 0;
        plat::dialogs().error(e.message());
        return;
    }
    caricamento = 0;
    ricalcola();
    ritorno = colonna;
    TornaAllaRiga(griglia, righe, ritorno);
    QTimer::singleShot(0, form, piazza);
}
