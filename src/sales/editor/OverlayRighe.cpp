#include "sales/editor/OverlayRighe.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>

namespace {

// An article list over a cell. Its list (Alt+Down, F4, the arrow) opens on the article the box
// shows and, once something was typed, holds only the articles that begin with what was typed.
class ElencoArticoli : public QComboBox {
  public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        QCompleter *c = completer();
        const QString cercato = property("digitato").toBool() ? digitato() : QString();
        if (cercato.isEmpty() || !c) {
            // The whole list, on the article shown.
            const int i = findText(currentText(), Qt::MatchFixedString);
            if (i >= 0 && i != currentIndex()) {
                const QString testo = currentText();
                setCurrentIndex(i);
                setEditText(testo);
            }
            QComboBox::showPopup();
            return;
        }
        // The matches of what was typed, as the completion found them, in a list of their own.
        c->setCompletionPrefix(cercato);
        if (c->completionCount() == 0)
            return; // no article begins so: Enter says so
        const QString mostrato = currentText();
        c->setCompletionMode(QCompleter::PopupCompletion);
        QAbstractItemView *lista = c->popup();
        lista->removeEventFilter(m_ripristino);
        lista->installEventFilter(m_ripristino);
        c->complete();
        int riga = 0;
        for (int r = 0; r < c->completionModel()->rowCount(); ++r)
            if (c->completionModel()->index(r, 0).data().toString().compare(mostrato, Qt::CaseInsensitive) == 0) {
                riga = r;
                break;
            }
        lista->setCurrentIndex(c->completionModel()->index(riga, 0));
    }

  private:
    // What the owner typed: the text before the completion the box added (and holds chosen).
    QString digitato() const
    {
        const QLineEdit *e = lineEdit();
        if (!e)
            return {};
        const QString t = e->text();
        if (e->hasSelectedText() && e->selectionStart() + e->selectedText().size() == t.size())
            return t.left(e->selectionStart());
        return t;
    }

    // The completion goes back to completing in the box once its list is closed.
    class Ripristino : public QObject {
      public:
        explicit Ripristino(ElencoArticoli *elenco) : QObject(elenco), m_elenco(elenco) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && m_elenco->completer())
                m_elenco->completer()->setCompletionMode(QCompleter::InlineCompletion);
            return false;
        }

      private:
        ElencoArticoli *m_elenco;
    };
    Ripristino *m_ripristino = new Ripristino(this);
};

} // namespace

void CreaOverlay(plat::DBGrid *griglia, QObject *filtro, const QString &nomeDescrizione,
                 QComboBox *&descrizione, QComboBox *&codice, QLineEdit *&barcode)
{
    descrizione = new ElencoArticoli(griglia->viewport());
    descrizione->setObjectName(nomeDescrizione);
    codice = new ElencoArticoli(griglia->viewport());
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
