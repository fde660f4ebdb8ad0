#pragma once

// Print and mail as the editors' tests catch them: a sendmail stand-in in the program folder that
// keeps what it was given, and the printer, the mail program and the print and mail forms put back
// as they were when a test ends.

#include "FileBytes.h"
#include "TempFolder.h"
#include "foundation/printing/Send.h"
#include "platform/Mail.h"
#include "platform/PrintJob.h"
#include "sales/prints/Paint.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

// "SendText.txt" holding `testo`, and a sendmail in "mailbox" that keeps its arguments in "args"
// and the message in "message". Call it through ASSERT_NO_FATAL_FAILURE.
inline void sendmailCheTrattiene(const TempFolder &dir, const QByteArray &testo)
{
    writeAll(dir.file(QStringLiteral("SendText.txt")), testo);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mailbox")));
    const QString sendmail = dir.file(QStringLiteral("mailbox/sendmail"));
    writeAll(sendmail,
             "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/message\"\n");
    QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    plat::Mail::setDefaultCommand(sendmail);
}

// The default printer and mail program back, the preview and mail forms a test made gone.
inline void chiudiStampaEPosta()
{
    plat::PrintJob::setCurrent(plat::PrintDestination{});
    plat::Mail::setDefaultCommand({});
    delete FPaint;
    FPaint = nullptr;
    delete FSend;
    FSend = nullptr;
}

// The mail form answered as its user does, once it shows: the names of its attachments kept in
// `allegati`, `primaDiInviare` run while the document is still open, then "Invia" and "Chiudi".
class InvioDalModulo {
  public:
    explicit InvioDalModulo(std::function<void()> primaDiInviare)
    {
        QObject::connect(&m_utente, &QTimer::timeout, FSend, [this, primaDiInviare] {
            if (!FSend->isVisible())
                return;
            m_utente.stop();
            for (int i = 0; i < FSend->Attach->count(); ++i)
                allegati << FSend->Attach->item(i)->text();
            primaDiInviare();
            FSend->BSend->click();
            FSend->btnclose->click();
        });
        m_utente.start(0);
    }

    QStringList allegati;

  private:
    QTimer m_utente;
};
