#pragma once

// A child of a test: an invoice opened by "Modifica" from the invoice archive, on the program
// folder its parent gave it, the opening handed to eseguiComeFiglio() (traced or ended there).

#include "ArchiviFixture.h"
#include "Children.h"
#include "PassiFigli.h"
#include "platform/Clock.h"
#include "sales/editor/Vendpage.h"
#include "salesarchives/members/Membri.h"

#include <QCoreApplication>
#include <QDateTime>

class FiglioModifica : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        if (!avviaSeFiglio())
            GTEST_SKIP() << "runs only as the child of the test that opens the invoice";
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
    }
    void apriFattura(int numReg)
    {
        apri(MembroFatture());
        if (!archivio->TTable.locate(QStringLiteral("NUMREG"), numReg))
            childFailed(QStringLiteral("the invoice is not in the list"));
        eseguiComeFiglio([&] {
            archivio->BModifica->click();
            for (int i = 0; i < 40; ++i)
                QCoreApplication::processEvents();
            if (!FVendPage || !FVendPage->isVisible())
                childFailed(QStringLiteral("the editor did not open"));
        });
    }
};
