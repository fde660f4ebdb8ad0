// The hourglass while a screen opens stays until the screen is on the display: every paint of the
// new screen between the owner's click and the moment the program has nothing left to do comes
// with the hourglass up, and then the hourglass is gone. A normal cursor over a window that still
// shows the old picture and answers nothing tells the owner the program is ready when it is not.
#include "ProgrammaFixture.h"
#include "app/Archivio.h"
#include "app/Vendita.h"
#include "platform/ListPreview.h"
#include "reports/stampe/Stampe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <functional>

namespace {

bool clessidra()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// A widget by its path of component names ("FArchivio/b21"), shown ones first.
QWidget *trova(const QString &percorso)
{
    const QStringList parti = percorso.split(QLatin1Char('/'));
    QWidget *nascosto = nullptr;
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() != parti.last())
            continue;
        // The names before the last, in order, among its parents.
        int i = int(parti.size()) - 2;
        for (QWidget *p = w->parentWidget(); p && i >= 0; p = p->parentWidget())
            i -= p->objectName() == parti[i];
        if (i >= 0)
            continue;
        if (w->isVisible())
            return w;
        if (!nascosto)
            nascosto = w;
    }
    return nascosto;
}

void clic(const QString &percorso)
{
    auto *b = qobject_cast<QAbstractButton *>(trova(percorso));
    ASSERT_NE(b, nullptr) << percorso.toStdString();
    b->click();
}

// Notes, for every paint of the screen (the widget named `nome` in a window named `finestra`, when
// given, and everything inside it), whether the hourglass was up.
class SpiaDisegni : public QObject {
  public:
    QString nome, finestra;
    std::vector<bool> conClessidra;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType())
            return false;
        auto *dipinto = static_cast<QWidget *>(o);
        if (!finestra.isEmpty() && dipinto->window()->objectName() != finestra)
            return false;
        for (QWidget *w = dipinto; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->objectName() == nome) {
                conClessidra.push_back(clessidra());
                break;
            }
        return false;
    }
};

// One opening from the main menu: the clicks before it, the click that opens the screen, and the
// way back to the main menu.
struct Apertura {
    const char *caso;
    std::vector<QString> prima; // clicks, each waited for until the program is idle
    QString clic;               // the click that opens the screen
    QString schermo;            // the screen's component name
    QString chiudi;             // the button that leaves the screen
    std::vector<QString> dopo;  // the clicks back to the main menu
};

class ClessidraSchermi : public ProgrammaFixture {
  protected:
    void SetUp() override
    {
        QApplication::setCursorFlashTime(0); // a blinking caret repaints by itself
        ProgrammaFixture::SetUp();
    }
    void TearDown() override
    {
        ProgrammaFixture::TearDown();
        QApplication::setCursorFlashTime(1000);
    }
    void prima() override
    {
        // Enough articles for a price list of several pages.
        for (int i = 1; i <= 160; ++i)
            riga(QStringLiteral("ARTICOLI"),
                 {{"CODICE", QString::number(i)},
                  {"DESCRIZION", QStringLiteral("ARTICOLO %1").arg(i, 3, 10, QLatin1Char('0'))},
                  {"PREZZO1", QStringLiteral("1.50")},
                  {"IVA", QStringLiteral("22")}});
        riga(QStringLiteral("CLIENTI"), {{"CODICE", "1"}, {"NOME", "ROSSI MARIO"}});
        riga(QStringLiteral("VENDITE"), {{"NUMREG", "1"},
                                         {"NUMFAT", "1"},
                                         {"TIPO", "F"},
                                         {"NUMCLI", "1"},
                                         {"CLIENTE", "ROSSI MARIO"},
                                         {"DATAFAT", "10/02/2026"},
                                         {"MYDATA", "20260210"},
                                         {"TOTALE", "1.83"}});
        riga(QStringLiteral("ARCART_V"), {{"NUMREG", "1"},
                                          {"CODEDUE", "1"},
                                          {"DESCRIZION", "ARTICOLO 001"},
                                          {"QUANTITA", "1"},
                                          {"PREZZO", "1.50"},
                                          {"IMPORTO", "1.50"},
                                          {"IVA", "22"}});
    }

    // Passes of the message loop with nothing of the program's left to do: the hourglass, if it is
    // to go, has gone by then.
    static constexpr int kPassiQuieti = 30;

    // Runs `fai` from the message loop, once, after `pronto` holds: from inside whatever modal loop
    // runs by then (a modal window's click blocks inside its own loop).
    void dopo(const std::function<bool()> &pronto, const std::function<void()> &fai)
    {
        auto *guarda = new QTimer;
        guarda->setInterval(0);
        QObject::connect(guarda, &QTimer::timeout, guarda, [guarda, pronto, fai] {
            if (!pronto())
                return;
            guarda->stop();
            guarda->deleteLater();
            // A step of its own: the watch goes on while a modal window it opens runs.
            QTimer::singleShot(0, fai);
        });
        guarda->start();
    }

    // Opens the screen with the spy on and waits until the program is idle with the screen open,
    // then leaves it by its button, when one is given.
    void apri(SpiaDisegni &spia, const QString &percorso, const QString &chiudi)
    {
        bool finito = false;
        int quieti = 0, passi = 0;
        qApp->installEventFilter(&spia);
        dopo(
            [&] {
                ++passi;
                // The hourglass gone and nothing more painted for a while, or far too long.
                quieti = !spia.conClessidra.empty() && !clessidra() ? quieti + 1 : 0;
                return quieti > kPassiQuieti || passi > 20000;
            },
            [&] {
                qApp->removeEventFilter(&spia);
                finito = true;
                EXPECT_FALSE(clessidra()) << "the hourglass stayed";
                if (!chiudi.isEmpty())
                    clic(chiudi);
            });
        clic(percorso);
        while (!finito)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    void idle()
    {
        bool fatto = false;
        int quieti = 0;
        dopo([&] { return ++quieti > kPassiQuieti; }, [&] { fatto = true; });
        while (!fatto)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

TEST_F(ClessidraSchermi, TheHourglassStaysUntilTheNewScreenIsPainted)
{
    const Apertura aperture[] = {
        {"an archive of the work panel",
         {QStringLiteral("FMain/pa")},
         QStringLiteral("FArchivio/b21"),
         QStringLiteral("FArcAcqVnd"),
         QStringLiteral("FArcAcqVnd/BUscita"),
         {QStringLiteral("FArchivio/RxSpeedButton4")}},
        {"the article archive",
         {QStringLiteral("FMain/pa")},
         QStringLiteral("FArchivio/b11"),
         QStringLiteral("FArcArticoli"),
         QStringLiteral("FArcArticoli/BUscita"),
         {QStringLiteral("FArchivio/RxSpeedButton4")}},
        {"an editor",
         {QStringLiteral("FMain/pv")},
         QStringLiteral("FVendita/b11"),
         QStringLiteral("FVendPage"),
         QStringLiteral("FVendPage/BUscita"),
         {QStringLiteral("FVendita/BUscita")}},
        {"the credit note",
         {QStringLiteral("FMain/pv")},
         QStringLiteral("FVendita/b12"),
         QStringLiteral("FNotaAccredito"),
         QStringLiteral("FNotaAccredito/BAnnulla"),
         {QStringLiteral("FVendita/BUscita")}},
        {"the print menu",
         {},
         QStringLiteral("FMain/ps"),
         QStringLiteral("FStampe"),
         QStringLiteral("FStampe/BUscita"),
         {}},
        {"an invoice by Modifica",
         {QStringLiteral("FMain/pa"), QStringLiteral("FArchivio/b21")},
         QStringLiteral("FArcAcqVnd/BModifica"),
         QStringLiteral("FVendPage"),
         QStringLiteral("FVendPage/BUscita"),
         {QStringLiteral("FArcAcqVnd/BUscita"), QStringLiteral("FArchivio/RxSpeedButton4")}},
        {"the article card by Modifica",
         {QStringLiteral("FMain/pa"), QStringLiteral("FArchivio/b11")},
         QStringLiteral("FArcArticoli/BModifica"),
         QStringLiteral("Fcartella"),
         QStringLiteral("Fcartella/BAnnulla"),
         {QStringLiteral("FArcArticoli/BUscita"), QStringLiteral("FArchivio/RxSpeedButton4")}},
        {"the inventory",
         {QStringLiteral("FMain/pa"), QStringLiteral("FArchivio/b11")},
         QStringLiteral("FArcArticoli/BInventario"),
         QStringLiteral("FInventario"),
         QStringLiteral("FInventario/BUscita"),
         {QStringLiteral("FArcArticoli/BUscita"), QStringLiteral("FArchivio/RxSpeedButton4")}},
        {"the customer card by Modifica",
         {QStringLiteral("FMain/pa"), QStringLiteral("FArchivio/b12")},
         QStringLiteral("FClienti/RxSpeedButton6"),
         QStringLiteral("FCliente"),
         QStringLiteral("FCliente/RxSpeedButton3"),
         {QStringLiteral("FClienti/RxSpeedButton4"), QStringLiteral("FArchivio/RxSpeedButton4")}},
    };
    for (const Apertura &a : aperture) {
        SCOPED_TRACE(a.caso);
        for (const QString &p : a.prima) {
            clic(p);
            idle();
        }
        SpiaDisegni spia;
        spia.nome = a.schermo;
        apri(spia, a.clic, a.chiudi);
        ASSERT_FALSE(spia.conClessidra.empty()) << "the screen was never painted";
        for (size_t i = 0; i < spia.conClessidra.size(); ++i)
            EXPECT_TRUE(spia.conClessidra[i])
                << "paint " << i + 1 << " of " << spia.conClessidra.size() << " came without the hourglass";
        idle();
        for (const QString &p : a.dopo) {
            clic(p);
            idle();
        }
    }
}

// From the print menu: a list's preview, and a page of a long list shown by the last-page button.
// The page on the screen is watched: the page counter goes on changing, the window answering,
// while the list's later pages are laid out. The print menu is left to settle first (its own
// hourglass gone), so the preview's hourglass is its own: the address book of one customer is a
// preview of one page, drawn whole before its window opens.
TEST_F(ClessidraSchermi, PreviewsAndTheirPagesComeUnderTheHourglass)
{
    for (const char *lista : {"RxSpeedButton1", "b2"}) {
        SCOPED_TRACE(lista);
        bool fatto = false;
        int quieti = 0;
        dopo(
            [&] {
                quieti = FStampe && FStampe->isVisible() && !clessidra() ? quieti + 1 : 0;
                return quieti > kPassiQuieti;
            },
            [&] {
                SpiaDisegni spia;
                spia.nome = QStringLiteral("Image");
                spia.finestra = QStringLiteral("ListPreview");
                plat::ListPreview *anteprima = nullptr;
                dopo(
                    [&] {
                        anteprima = qobject_cast<plat::ListPreview *>(trova(QStringLiteral("ListPreview")));
                        return anteprima && anteprima->isComplete();
                    },
                    [&] {
                        if (QLatin1String(lista) == QLatin1String("RxSpeedButton1")) {
                            EXPECT_EQ(anteprima->pageCount(), 1);
                        }
                        EXPECT_FALSE(spia.conClessidra.empty());
                        for (bool b : spia.conClessidra)
                            EXPECT_TRUE(b) << "a paint of the preview came without the hourglass";
                        if (QLatin1String(lista) == QLatin1String("b2")) {
                            ASSERT_GT(anteprima->pageCount(), 1);
                            SpiaDisegni pagina;
                            pagina.nome = QStringLiteral("Image");
                            pagina.finestra = QStringLiteral("ListPreview");
                            apri(pagina, QStringLiteral("ListPreview/blast"), {});
                            EXPECT_EQ(anteprima->currentPage(), anteprima->pageCount());
                            ASSERT_FALSE(pagina.conClessidra.empty()) << "the last page was never painted";
                            for (bool b : pagina.conClessidra)
                                EXPECT_TRUE(b) << "the last page was painted without the hourglass";
                        }
                        clic(QStringLiteral("ListPreview/bclose"));
                    });
                qApp->installEventFilter(&spia);
                clic(QStringLiteral("FStampe/") + QLatin1String(lista));
                qApp->removeEventFilter(&spia);
                fatto = true;
                clic(QStringLiteral("FStampe/BUscita"));
            });
        clic(QStringLiteral("FMain/ps"));
        while (!fatto)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        idle();
    }
}

} // namespace
