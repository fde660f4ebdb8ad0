/*
 * Turns one scripted sales document into three kinds of output, so print, preview and mail tests
 * can start from the same figures. The setup rewrites the company configuration and customer 5
 * first, then points printing at a file. A test calls documento() next, since the output helpers
 * work on the editor page it opens and fills. From there stampa() goes through the print button
 * and its dialogs, while anteprima() and pagineDisegnate() skip the interface and hand the page's
 * data straight to DisegnaDocumento().
 */
#pragma once

// The sales editor on a shop with its full company lines and a customer with every address field,
// printing to a PDF file in the program folder: the documents its print, preview and mail tests
// make.

#include "PostaCatturata.h"
#include "VenditaFixture.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "sales/prints/Paint.h"
#include "sales/prints/StampaDocumento.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <optional>
#include <vector>

class StampaDocumentoTest : public VenditaFixture {
  protected:
    void SetUp() override
    {
        VenditaFixture::SetUp();
        // The configuration form goes before its values are rewritten, and the pointer is nulled
        // so it does not dangle until makeConfig() runs.
        delete FConfig;
        FConfig = nullptr;
        setConfig({{"RAGIONE", "Ferramenta Rossi"},
                   {"RAGION2", "di Mario Rossi & C. s.n.c."},
                   {"ADDRESS", "Via Roma, 12"},
                   {"CITTA", "20121 Milano (MI)"},
                   {"PIVA", "01234567897"},
                   {"TEL", "02 1234567"},
                   {"EMAIL", "info@ferramentarossi.it"},
                   {"PRIVACY", "Dati trattati secondo il D.Lgs. 196/2003"},
                   {"INFOINFATT", "Orari: 8-12 / 15-19"},
                   {"IMPOSPE", "22"}});
        makeConfig();
        Carattere = QStringLiteral("Arial");
        MargSup = 5;
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
        c.open();
        // A failure here leaves SetUp() at once, before the PDF destination is set; GoogleTest
        // then skips the test body but still runs TearDown().
        ASSERT_TRUE(c.findKey(5));
        c.edit();
        c["CLIENT1"].setString(QStringLiteral("Ufficio acquisti"));
        c["ADDRESS"].setString(QStringLiteral("Via Appia, 7"));
        c["CAP"].setString(QStringLiteral("00184"));
        c["PROV"].setString(QStringLiteral("RM"));
        c["PIVACF"].setString(QStringLiteral("07643520567"));
        c["TELEFONO"].setString(QStringLiteral("06 5551234"));
        c["FAX"].setString(QStringLiteral("06 5554321"));
        c["EMAIL"].setString(QStringLiteral("acquisti@rossimario.it"));
        c["DESTINAZIO"].setString(QStringLiteral("Magazzino"));
        c["DESTINAZI1"].setString(QStringLiteral("Via Tiburtina, 900"));
        c.post();
        pdf = dir.file(QStringLiteral("stampa.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        chiudiStampaEPosta();
        FVendPage = nullptr;
        VenditaFixture::TearDown();
    }

    // A document of `righe` lines: a long description every seventh line, VAT 22 and 10.
    void documento(int modo, int righe)
    {
        apri(modo);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        FVendPage = page;
        db::Table &e = page->TElementi;
        e.first();
        for (int i = 1; i <= righe; ++i) {
            e.edit();
            e["CODEDUE"].setString(QStringLiteral("ART%1").arg(i));
            e["DESCRIZION"].setString(
                i % 7 == 0
                    ? QStringLiteral("RIGA %1 CON UNA DESCRIZIONE MOLTO LUNGA CHE NON STA IN UNA SOLA RIGA "
                                     "DELLA COLONNA DESCRIZIONE DEI BENI")
                          .arg(i)
                    : QStringLiteral("RIGA %1").arg(i));
            e["MISURA"].setString(QStringLiteral("PZ"));
            e["QUANTITA"].setFloat(i % 3 + 1);
            e["PREZZO"].setFloat(1.5 * i);
            e["SCONTO"].setFloat(i % 5 == 0 ? 10 : 0);
            e["IVA"].setFloat(i % 4 == 0 ? 10 : 22);
            e.post();
            e.next();
        }
        e.first();
        // No post() follows here, so the header edit is left pending; tests that leave through the
        // exit button have to answer the question about saving changes.
        page->testata()->edit();
        (*page->testata())["ANNOTAZ"].setString(QStringLiteral("Consegna al piano terra"));
        (*page->testata())["SPESEI"].setFloat(2);
        (*page->testata())["SPESET"].setFloat(10);
        page->RecalcTable();
    }

    // Prints the open document to the PDF file with one copy.
    void stampa(std::optional<bool> prezzi = std::nullopt)
    {
        // Answers are queued before the click because the dialogs come up while it is being
        // handled. Without a value in `prezzi` no price question is expected, and the final check
        // on pending() catches a queued dialog that never appeared.
        dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
        if (prezzi)
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Stampare i prezzi?"),
                           *prezzi ? plat::Answer::Yes : plat::Answer::No);
        page->BStampaClick();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    // The preview pages of the open document on the recording canvas.
    std::vector<plat::RecordedPage> anteprima()
    {
        // The preview button is not used here, so the line and VAT figures are recomputed by hand
        // before the data is read.
        page->RecalcTable();
        page->RecalcIVA();
        plat::RecordingCanvas c(QSize(776, 1150), 96);
        const StileDocumento stile = StileDocumento::anteprima();
        DisegnaDocumento(c, stile, page->DocumentoDaStampare(stile.pagina));
        return c.pages();
    }

    // The preview's pages of the open document as the layout draws them; in black and white as
    // they are mailed.
    std::vector<QImage> pagineDisegnate(bool monocromo = false)
    {
        std::vector<QImage> pagine;
        plat::ImageCanvas canvas;
        if (monocromo)
            canvas.setMonochrome(true);
        const StileDocumento stile = StileDocumento::anteprima();
        // The callback copies the canvas as each page ends, so index 0 is page 1. No recalculation
        // happens here: the figures are those documento() or a later step left.
        DisegnaDocumento(canvas, stile, page->DocumentoDaStampare(stile.pagina),
                         [&](int, bool) { pagine.push_back(canvas.image()); });
        return pagine;
    }

    void setLogo()
    {
        // The form's own CONFIG table is closed before a second one edits the record, and it is
        // still closed on return.
        FConfig->TConfig.close();
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.first();
        t.edit();
        t["ISLOGO"].setBoolean(true);
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "BMP");
        t["LOGO"].setBytes(bmp);
        t.post();
    }

    QString pdf;
};
