#pragma once

// The whole program as the entry makes it: the main window at 800 x 600 with every start-up form,
// over a fresh program folder with scripted dialogs.

#include "StartupFixture.h"
#include "app/Program.h"
#include "app/Main.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <functional>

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
