// The article card's entry checks and the price lists: a price from its mark-up and back, each
// typed value kept within what its column holds.
#include "Cartella.h"

#include "CartellaColonne.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace cartella;

// ---- Entry checks -------------------------------------------------------------------------

bool TFcartella::entraInColonna(const QString &colonna, double v) const
{
    // NaN and infinity are turned away first, before the rounding and the text conversion below
    // get to work on them.
    if (!std::isfinite(v))
        return false;
    const db::FieldDef d = m_limiti.value(colonna);
    const double r = Arrotonda(v, d.decimals);
    // The range the refusal states is the range accepted.
    const auto [minimo, massimo] = estremi(d);
    // The limits come from estremi(): a column of width 6 with 2 decimals leaves 3 whole digits,
    // so it takes from -99.99 to 999.99. The minus sign costs one digit, which is why the range is
    // not symmetric.
    if (r < minimo || r > massimo)
        return false;
    char buf[db::numtext::kBufferSize];
    const int n = db::numtext::formatFixed(r, d.width, d.decimals, buf);
    // The value is written out as the column would hold it and read back: it fits when the same
    // number returns. A negative length is rejected before parse() sees the buffer.
    return n >= 0 && db::numtext::parse(buf, n) == r;
}

QString TFcartella::limiteColonna(const QString &colonna) const
{
    const db::FieldDef d = m_limiti.value(colonna);
    const auto [minimo, massimo] = estremi(d);
    return QStringLiteral("da %1 a %2")
        .arg(FormatNumero(minimo, d.decimals, false), FormatNumero(massimo, d.decimals, false));
}

// Takes a snapshot, as text, of the discount, mark-up and price columns, from which ripristina()
// puts a refused entry back. The old snapshot is dropped even when there is no record to read, so
// values of an earlier article cannot be restored into another one.
void TFcartella::ricorda()
{
    m_accettati.clear();
    if (!Tarticolo.active() || (Tarticolo.isEmpty() && !inModifica()))
        return;
    for (const char *c :
         {"SCOACQ", "SCONTO", "RICARICO", "RICARING", "RICARTRE", "PRZBASE1", "PRZBASE2", "PRZBASE3"})
        m_accettati.insert(testo(c), Tarticolo.fieldByName(testo(c)).asString());
}

// Writes the last accepted text back under the loading guard, so that the change handlers return
// at once if the write sets them off. A column missing from m_accettati is written as an empty
// string. A DbError is swallowed, which lets the guard be put back in that case too.
void TFcartella::ripristina(const QString &colonna)
{
    // PrezzoChange() calls this with the guard already up. Setting it to false at the end, instead
    // of to its earlier value, would open the handlers again while that method is still refreshing
    // its controls.
    const bool prima = m_caricamento;
    m_caricamento = true;
    try {
        Tarticolo.fieldByName(colonna).setString(m_accettati.value(colonna));
    } catch (const db::DbError &) {
    }
    m_caricamento = prima;
}

// A typed percentage is refused, and the last accepted value put back, when it lies outside
// [minimo, massimo] or its column could not store it as typed.
bool TFcartella::accetta(plat::DBEdit *edit, const QString &colonna, double minimo, double massimo,
                         const QString &nome)
{
    // False does not imply that a message was shown: it also comes back when the record is not
    // being edited and when the text is not yet a number.
    if (!inModifica())
        return false;
    if (edit->text().trimmed().isEmpty())
        return true; // blank: reads as 0
    bool ok = false;
    const double v = plat::readTypedNumber(edit->text(), &ok);
    if (!ok)
        return false; // half typed: nothing follows from it; the field judges it when it is left
    QString motivo;
    if (v < minimo || v > massimo)
        motivo = colonna == QLatin1String("SCONTO")   ? ScontoArticoloFuoriIntervallo(v) // as the documents say it
                 : colonna == QLatin1String("SCOACQ") ? ScontoAcquistoFuoriIntervallo(v)
                                                      : QStringLiteral("%1: il valore %2 non è ammesso (da %3 a %4).")
                                                            .arg(nome, edit->text().trimmed(), TestoNumero(minimo),
                                                                 TestoNumero(massimo));
    else if (!entraInColonna(colonna, v))
        motivo = QStringLiteral("%1: il valore %2 non può essere memorizzato (sono ammessi valori %3, "
                                "con al massimo %4 decimali).")
                     .arg(nome, edit->text().trimmed(), limiteColonna(colonna))
                     .arg(m_limiti.value(colonna).decimals);
    if (motivo.isEmpty()) {
        // The text is taken from the field and not from the edit, so the column must already have
        // received the typed value when this runs.
        m_accettati.insert(colonna, Tarticolo.fieldByName(colonna).asString());
        return true;
    }
    plat::dialogs().error(motivo);
    ripristina(colonna);
    edit->refresh();
    return false;
}

// ---- Prices and mark-ups -------------------------------------------------------------------

double TFcartella::valore(const char *colonna)
{
    return Tarticolo.fieldByName(testo(colonna)).asFloat();
}

// Purchase price less the purchase discount: 200 with 10% off gives 180. A discount of 100% gives
// 0, a case both conversions below have to deal with.
double TFcartella::costo()
{
    return valore("PREZZOACQ") * (1 - valore("SCOACQ") * 0.01);
}

// Goes from mark-up to price: cost, plus mark-up, plus VAT when the list's box is ticked, rounded
// to DecDet decimals. A cost of 180 with a mark-up of 50 gives 270, and with VAT at 22 it gives
// 329.40. Callers hold the loading guard, since the price column is written here.
bool TFcartella::prezzoDaRicarico(int lista)
{
    const int i = lista - 1;
    double prezzo = 0;
    try {
        double ricarico = valore(kRicarichi[i]);
        if (m_prezzoSenzaCosto[i] && ricarico == 0 && costo() == 0) {
            // No cost priced it and none does now: the price stays as typed.
            Tarticolo.fieldByName(testo(kPrezzi[i])).setFloat(*m_prezzoSenzaCosto[i]);
            m_accettati.insert(testo(kPrezzi[i]), Tarticolo.fieldByName(testo(kPrezzi[i])).asString());
            return true;
        }
        const int decimali = Tarticolo.fieldByName(testo(kRicarichi[i])).def().decimals;
        // The exact mark-up counts while its rounding is still what the column holds. With cost
        // 300 and a typed price of 1000 the column keeps 233.33, which would reprice to 999.99;
        // the unrounded value gives 1000 again.
        if (m_ricaricoEsatto[i] && Arrotonda(*m_ricaricoEsatto[i], decimali) == ricarico)
            ricarico = *m_ricaricoEsatto[i]; // a typed price's, unrounded: that price comes back
        prezzo = costo() * (1 + ricarico * 0.01);
        if (CIvaInc[i]->isChecked())
            prezzo = prezzo * (1 + valore("IVA") * 0.01);
        prezzo = Arrotonda(prezzo, DecDet);
        if (!std::isfinite(prezzo))
            prezzo = 0;
        Tarticolo.fieldByName(testo(kPrezzi[i])).setFloat(prezzo);
    } catch (const db::DbError &) {
        // A failed read or a price the column refuses ends as price 0, so the list does not keep a
        // price that belongs to an earlier cost or mark-up.
        Tarticolo.fieldByName(testo(kPrezzi[i])).setFloat(0);
    }
    // A calculated price counts as accepted: if the next typed price is refused, this is the one
    // that returns.
    m_accettati.insert(testo(kPrezzi[i]), Tarticolo.fieldByName(testo(kPrezzi[i])).asString());
    return true;
}

// The way back, from price to mark-up: 329.40 with VAT at 22 is 270 net, and over a cost of 180
// that is a mark-up of 50. It returns false, after a message, when the mark-up does not fit its
// column; PrezzoChange() then undoes the entry.
bool TFcartella::ricaricoDaPrezzo(int lista)
{
    const int i = lista - 1;
    const QString colonna = testo(kRicarichi[i]);
    const double c = costo();
    double netto = valore(kPrezzi[i]);
    if (CIvaInc[i]->isChecked())
        netto = netto / (1 + valore("IVA") * 0.01);
    double ricarico = 0;
    // With no cost there is no ratio to work out: the mark-up is stored as 0 and the price is
    // remembered in m_prezzoSenzaCosto.
    const bool calcolato = c != 0 && std::isfinite(netto / c);
    if (calcolato)
        ricarico = (netto / c - 1) * 100;
    // Checked before the first write, so a refusal leaves the mark-up column and both remembered
    // values as they were.
    if (!entraInColonna(colonna, ricarico)) {
        plat::dialogs().error(
            QStringLiteral("Listino %1: con il prezzo %2 il ricarico sarebbe del %3%, che non può "
                           "essere memorizzato (sono ammessi valori %4).")
                .arg(lista)
                .arg(FormatNumero(valore(kPrezzi[i]), DecDet, true), FormatNumero(ricarico, 2, true),
                     limiteColonna(colonna)));
        return false;
    }
    Tarticolo.fieldByName(colonna).setFloat(ricarico);
    m_ricaricoEsatto[i] = ricarico;
    if (calcolato)
        m_prezzoSenzaCosto[i].reset();
    else
        m_prezzoSenzaCosto[i] = valore(kPrezzi[i]);
    m_accettati.insert(colonna, Tarticolo.fieldByName(colonna).asString());
    return true;
}

// Tells and writes nothing. It stays silent while the card loads or closes, when a text change is
// not the user's typing.
void TFcartella::rifiutato(const QString &testoScritto)
{
    if (m_caricamento || m_chiusura || !inModifica())
        return;
    plat::dialogs().error(
        QStringLiteral("Il valore \"%1\" non è un numero: è stato rimesso il valore precedente.")
            .arg(testoScritto));
}

void TFcartella::RicaricoChange(int lista)
{
    if (m_caricamento || m_chiusura || !inModifica())
        return;
    m_ricaricoEsatto[lista - 1].reset(); // the mark-up typed is the one that prices
    m_prezzoSenzaCosto[lista - 1].reset();
    // prezzoDaRicarico() writes the price column. Without the guard a price change set off by that
    // write could enter PrezzoChange() and replace the typed mark-up with one worked back from the
    // rounded price.
    m_caricamento = true;
    prezzoDaRicarico(lista);
    m_caricamento = false;
}

void TFcartella::PrezzoChange(int lista)
{
    if (m_caricamento || m_chiusura || !inModifica())
        return;
    m_caricamento = true;
    const int i = lista - 1;
    if (ricaricoDaPrezzo(lista)) {
        // The price becomes the accepted one after its mark-up has been stored, so ripristina()
        // cannot bring back a price that was refused.
        m_accettati.insert(testo(kPrezzi[i]), Tarticolo.fieldByName(testo(kPrezzi[i])).asString());
    } else {
        // The price (or the box) that led there is taken back.
        if (m_daCasella) {
            // The box already shows the new state, so its opposite is the state to return to. The
            // price itself was not touched in this case.
            Tarticolo.fieldByName(testo(kIvaInc[i])).setBoolean(!CIvaInc[i]->isChecked());
        } else {
            ripristina(testo(kPrezzi[i]));
        }
        EPrezzo[i]->refresh();
        CIvaInc[i]->refresh();
    }
    m_caricamento = false;
}

void TFcartella::CostoChange()
{
    if (m_caricamento || m_chiusura || !inModifica())
        return;
    m_caricamento = true;
    // Each list reads its own mark-up, box and remembered values besides the shared cost and VAT,
    // so no list depends on the result of another.
    for (int lista : {2, 1, 3})
        prezzoDaRicarico(lista);
    m_caricamento = false;
}

void TFcartella::AggiornaSalva()
{
    if (m_caricamento || m_chiusura || m_senzaRecord)
        return;
    // The barcode is tested as typed, without the LTrim() that the description and the user code
    // get.
    BSalva->setEnabled(!LTrim(EDescrizione->text()).isEmpty() && !EBarcode->text().isEmpty() &&
                       !LTrim(ECodeDue->text()).isEmpty());
}

// The cast below requires a plat::DBEdit, although the parameter is a plain QLineEdit. Text
// already in capitals returns early, which also stops a second round when setText() reports its
// change.
void TFcartella::maiuscolo(QLineEdit *edit)
{
    const QString alto = edit->text().toUpper();
    if (alto == edit->text() || !inModifica())
        return;
    const int pos = edit->cursorPosition();
    auto *e = static_cast<plat::DBEdit *>(edit);
    Tarticolo.fieldByName(e->fieldName()).setString(alto);
    edit->setText(alto);
    // setText() moves the cursor to the end, which would disturb someone typing in the middle of
    // the text.
    edit->setCursorPosition(pos);
}
