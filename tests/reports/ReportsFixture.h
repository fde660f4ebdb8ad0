#pragma once

// A fresh program folder with its tables and configuration, a set clock and a way to write rows
// straight into any table, for the cash journal, the VAT schedule and the registers.

#include "Peers.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "platform/Clock.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

#include <initializer_list>
#include <utility>

class ReportsFixture : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        makeConfig();
    }
    void TearDown() override
    {
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    using Valori = std::initializer_list<std::pair<const char *, QVariant>>;
    // Appends one row with these values; the other columns stay blank.
    void riga(const QString &tabella, Valori valori)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        for (const auto &[colonna, valore] : valori)
            t.fieldByName(colonna).setValue(valore);
        t.post();
    }
    static QString chiave(const QString &data) // "dd/mm/yyyy" -> "yyyymmdd"
    {
        return data.mid(6, 4) + data.mid(3, 2) + data.left(2);
    }
    // A JSON answer of a Python peer; fails the test when the script does not end cleanly.
    static QJsonObject pythonJson(const QString &script, const QStringList &args)
    {
        const peers::Result r = peers::python(script, args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
};
