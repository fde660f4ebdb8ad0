#include "salesarchives/conversioni/ConversioneAperta.h"

#include "db/Table.h"
#include "foundation/startup/EditorRegistry.h"
#include "platform/Dialogs.h"
#include "salesarchives/conversioni/ConversioniSospese.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include <vector>

namespace {

struct Seguita {
    db::Database *database = nullptr;
    QPointer<QWidget> editor;
    QPointer<db::Table> testata;
    Conversione conversione;
    std::function<bool()> aperto;
    std::function<void()> dopo;
    std::function<void(db::Table &)> hookPrima;
    bool salvata = false;
    int registro = 0; // its entry among the open editors
};

std::vector<Seguita> g_seguite;

// Settles once the editor's own closing is over.
void piuTardi();

// Kept by the owner's save: its record as waiting is gone. While that cannot be read, a post of
// the header counts.
bool tenuta(const Seguita &s)
{
    try {
        return !ConversioniSospese::sospesa(*s.database, s.conversione);
    } catch (const db::DbError &) {
        return s.salvata;
    }
}

class Osservatore : public QObject {
  public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            for (const Seguita &s : g_seguite) {
                if (watched == s.editor.data())
                    piuTardi();
            }
        }
        return false;
    }
};

Osservatore *osservatore()
{
    static Osservatore *o = new Osservatore;
    return o;
}

void piuTardi()
{
    QTimer::singleShot(0, osservatore(), [] { ConversioneAperta::risolvi(); });
}

} // namespace

namespace ConversioneAperta {

void segui(db::Database &database, QWidget *editor, db::Table &testata, const Conversione &c,
           std::function<void()> dopo, std::function<bool()> aperto)
{
    risolvi();
    Seguita s;
    s.database = &database;
    s.editor = editor;
    s.testata = &testata;
    s.conversione = c;
    s.dopo = std::move(dopo);
    s.hookPrima = testata.afterPost;
    s.aperto = aperto ? std::move(aperto) : [e = QPointer<QWidget>(editor)] { return e && e->isVisible(); };
    g_seguite.push_back(std::move(s));
    testata.afterPost = [](db::Table &t) {
        for (Seguita &x : g_seguite) {
            if (x.testata.data() == &t) {
                // The header stored by the editor: in the same save, the conversion stops waiting.
                ConversioniSospese::togli(*x.database, x.conversione.testata, x.conversione.numReg);
                x.salvata = true;
                if (x.hookPrima)
                    x.hookPrima(t);
                break;
            }
        }
    };
    // Until the editor has saved, the conversion is a change nothing has stored for the owner:
    // backup, restore and verification wait for it, and leaving the program settles it before a
    // backup reads the tables.
    const db::Table *chiave = &testata;
    EditorRegistry::Editor voce;
    voce.unsaved = [chiave] {
        for (const Seguita &x : g_seguite)
            if (x.testata.data() == chiave)
                return !tenuta(x);
        return false;
    };
    voce.leave = [] {
        risolvi();
        return !inCorso();
    };
    g_seguite.back().registro = EditorRegistry::add(std::move(voce));
    if (editor) {
        editor->installEventFilter(osservatore());
        QObject::connect(editor, &QObject::destroyed, osservatore(), [] { piuTardi(); });
    }
    QObject::connect(&testata, &db::Table::stateChanged, osservatore(), [] { piuTardi(); });
}

void risolvi()
{
    // Settled one at a time: taking one back may run code that settles another.
    for (;;) {
        auto it = std::find_if(g_seguite.begin(), g_seguite.end(),
                               [](const Seguita &s) { return !(s.editor && s.aperto()); });
        if (it == g_seguite.end())
            return;
        Seguita s = std::move(*it);
        g_seguite.erase(it);
        if (s.testata) {
            s.testata->afterPost = s.hookPrima;
            QObject::disconnect(s.testata.data(), &db::Table::stateChanged, osservatore(), nullptr);
        }
        if (s.editor)
            s.editor->removeEventFilter(osservatore());
        EditorRegistry::remove(s.registro);
        if (!tenuta(s)) {
            try {
                // The editor's header table must not keep the row that goes.
                if (s.testata && s.testata->active() && s.testata->state() != db::Table::State::Browse)
                    s.testata->cancel();
                AnnullaConversione(*s.database, s.conversione);
                if (s.testata && s.testata->active())
                    s.testata->refresh();
            } catch (const db::DbError &e) {
                plat::dialogs().error(QStringLiteral("Impossibile annullare la conversione:\r") +
                                      e.message());
            }
        }
        if (s.dopo)
            s.dopo();
    }
}

bool inCorso()
{
    return !g_seguite.empty();
}

} // namespace ConversioneAperta
