#include "sales/editor/OverlayRighe.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

void CreaOverlay(plat::DBGrid *griglia, QObject *filtro, const QString &nomeDescrizione,
                 QComboBox *&descrizione, QComboBox *&codice, QLineEdit *&barcode)
{
    descrizione = new QComboBox(griglia->viewport());
    descrizione->setObjectName(nomeDescrizione);
    codice = new QComboBox(griglia->viewport());
    codice->setObjectName(QStringLiteral("LookCodedue"));
    for (QComboBox *c : {descrizione, codice}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->hide();
        // The combo takes the key before its text box: an Enter it ignored would reach the grid.
        c->installEventFilter(filtro);
        c->lineEdit()->installEventFilter(filtro);
        SegnaDigitato(c, c->lineEdit());
    }
    barcode = new QLineEdit(griglia->viewport());
    barcode->setObjectName(QStringLiteral("LookUpCodice"));
    barcode->setMaxLength(20);
    barcode->hide();
    barcode->installEventFilter(filtro);
    QLineEdit *b = barcode;
    QObject::connect(b, &QLineEdit::textEdited, b, [b](const QString &t) { b->setText(t.toUpper()); });
    SegnaDigitato(b, b);
}

void CaricaOverlay(bool &pronte, QComboBox *descrizione, db::Table &perDescrizione,
                   std::vector<int> &codiciDescr, QComboBox *codice, db::Table &perCodice,
                   std::vector<int> &codiciCodice)
{
    // The article lists are long: they are filled when an overlay first needs them.
    if (pronte)
        return;
    pronte = true;
    RiempiElencoArticoli(descrizione, perDescrizione, "DESCRIZION", codiciDescr);
    RiempiElencoArticoli(codice, perCodice, "CODEDUE", codiciCodice);
}

void NascondiOverlay(plat::DBGrid *griglia, std::initializer_list<QWidget *> overlay)
{
    for (const QWidget *w : overlay)
        if (w->isVisible() &&
            (w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget())))
            griglia->setFocus();
    for (QWidget *w : overlay)
        w->hide();
}

bool InvioInElenco(QObject *watched, std::initializer_list<QComboBox *> elenchi)
{
    for (QComboBox *c : elenchi) {
        if (watched == c || watched == c->lineEdit()) {
            const int i = c->findText(c->currentText(), Qt::MatchFixedString);
            if (i >= 0)
                emit c->activated(i);
            return true;
        }
    }
    return false;
}

void PostaRiga(db::Table &righe)
{
    PostaLavoro(righe);
}

void RigaDopo(db::Table &righe)
{
    PostaRiga(righe);
    righe.next();
    if (righe.eof()) { // the padding ran out: one more blank row
        ScriviTabella(righe, [&righe] {
            righe.append();
            righe.post();
        });
    }
}

void InvioGriglia(plat::DBGrid *griglia, db::Table &righe, int ultima, int ritorno)
{
    const QModelIndex i = griglia->currentIndex();
    if (i.column() >= ultima) {
        try {
            RigaDopo(righe);
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
        griglia->setCurrentIndex(griglia->model()->index(righe.recNo() - 1, ritorno));
    } else {
        griglia->setCurrentIndex(griglia->model()->index(i.row(), i.column() + 1));
    }
}
