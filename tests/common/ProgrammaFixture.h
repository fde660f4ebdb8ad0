#pragma once

// The whole program as the entry makes it: the main window at 800 x 600 with every start-up form,
// over a fresh program folder with scripted dialogs.

#include "StartupFixture.h"
#include "app/Program.h"
#include "app/Main.h"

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
