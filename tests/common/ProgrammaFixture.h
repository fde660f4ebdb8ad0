#pragma once

// The whole program as the entry makes it: the main window at 800 x 600 with every start-up form,
// over a fresh program folder with scripted dialogs.

#include "StartupFixture.h"
#include "app/Program.h"
#include "app/Main.h"
#include "platform/Clock.h"
#include "platform/Tasti.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <vector>

// A modal screen a test leaves open is closed when the step ends.
struct ChiudiDialogo {
    QWidget *dialogo;
    explicit ChiudiDialogo(QWidget *d) : dialogo(d) {}
    ~ChiudiDialogo()
    {
        if (dialogo->isVisible())
            static_cast<QDialog *>(dialogo)->done(QDialog::Rejected);
    }
};

class ProgrammaFixture : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        prima();
        makeConfig();
        FMain = new TFMain;
        CreaForm();
        FMain->resize(800, 600);
        FMain->show();
    }
    void TearDown() override
    {
        delete FMain;
        FMain = nullptr;
        StartupFixture::TearDown();
    }
    // What a test puts in the tables before the forms are made.
    virtual void prima() {}

    // Runs `fai` on the dialog `azione` opens, from inside the dialog's own loop once it is up.
    void conDialogo(const std::function<void(QWidget *)> &fai, const std::function<void()> &azione)
    {
        const int livello = QThread::currentThread()->loopLevel();
        bool fatto = false;
        QTimer guarda; // looks at each pass of whatever loop runs
        guarda.setInterval(0);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            QWidget *m = QApplication::activeModalWidget();
            if (m && m->isVisible() && QThread::currentThread()->loopLevel() > livello) {
                guarda.stop();
                fatto = true;
                fai(m);
            }
        });
        guarda.start();
        azione();
        guarda.stop();
        EXPECT_TRUE(fatto) << "no dialog came up";
    }
    // The screen in front: a dialog, else the one on top of the work panel, else the main window.
    static QWidget *davanti()
    {
        if (QWidget *m = QApplication::activeModalWidget())
            return m;
        if (QWidget *c = plat::SchermoInCima(FMain->pm))
            return c;
        return FMain;
    }
    // Presses `via`'s buttons from the main menu, each on the screen in front, and runs `fai` on
    // the screen the last one opens (a dialog, from inside its loop; else the screen in front). A
    // button marked "*" opens a modal screen: the rest of the way is walked from inside its loop,
    // and it is closed after.
    void apriDalMenu(const std::vector<const char *> &via, const std::function<void(QWidget *)> &fai)
    {
        FMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FMain));
        while (plat::SchermoInCima(FMain->pm)) // from the main menu each time
            plat::EscSchermo(plat::SchermoInCima(FMain->pm));
        std::function<void(size_t)> passo = [&](size_t i) {
            QString nome = QLatin1String(via[i]);
            const bool modale = nome.startsWith(QLatin1Char('*'));
            if (modale)
                nome.remove(0, 1);
            auto *b = davanti()->findChild<QAbstractButton *>(nome);
            ASSERT_NE(b, nullptr) << via[i];
            ASSERT_TRUE(b->isVisible()) << via[i];
            const auto premi = [b] { QTest::mouseClick(b, Qt::LeftButton); };
            if (i + 1 == via.size() && modale) {
                conDialogo(fai, premi);
            } else if (i + 1 == via.size()) {
                premi();
                QCoreApplication::processEvents();
                fai(davanti());
            } else if (modale) {
                conDialogo(
                    [&](QWidget *m) {
                        const ChiudiDialogo chiudi(m);
                        passo(i + 1);
                    },
                    premi);
            } else {
                premi();
                QCoreApplication::processEvents();
                passo(i + 1);
            }
        };
        passo(0);
    }
    // Appends one row to `tabella` with the given column texts.
    void riga(const QString &tabella, const std::vector<std::pair<const char *, QString>> &valori)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        for (const auto &[colonna, valore] : valori)
            t.fieldByName(QLatin1String(colonna)).setString(valore);
        t.post();
    }
};

// The program as the owner finds it on 10 March 2026 at 9:30, the clock held there.
class ProgrammaAlleNove : public ProgrammaFixture {
  protected:
    void SetUp() override
    {
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        ProgrammaFixture::SetUp();
    }
    void TearDown() override
    {
        ProgrammaFixture::TearDown();
        plat::Clock::clearFixed();
    }
};
