// The settings form's values: read from "Dati.ini" and the firm's record, and written back in one
// batch.
#include "foundation/startup/Config.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Intervalli.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Passwords.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBImage.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>


namespace {

const QString GENERALI = QStringLiteral("GENERALI");

// An index outside the list selects its first entry rather than the nearest end: in a list of
// seven, 9 and -1 both give 0.
void setIndexClamped(QComboBox *c, int index)
{
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : 0);
}

} // namespace

// Joined without a separator, because PathProgramma already ends in one; while it is still empty
// the name is relative to the current directory.
QString TFConfig::iniPath()
{
    return PathProgramma + QStringLiteral("Dati.ini");
}

// Fills the controls from the file and also sets the global Carattere, which writeSettings later
// stores. The decimals are not read here, although writeSettings stores them too. Values with a
// range go through Intervalli::leggi, which notes the ones it had to replace.
void TFConfig::readSettings()
{
    plat::IniFile ini(iniPath());
    // The same nineteen boxes and keys stand in writeSettings, in another order. A box added to
    // only one of the two tables would not be saved, or would not show what was saved.
    const std::pair<QCheckBox *, const char *> generali[] = {
        {CAutoSave, "AUTOSAVE"},   {PrezzoDDT, "PREZZODDT"},   {AutoBarCode, "AUTOBARCODE"}, {VisUtile, "VISUTILE"},
        {CalcPeso, "CALCPESO"},    {AvvScorta, "AVVSCORTA"},   {AGGPRZACQ, "AGGPRZACQ"},     {scaprev, "SCAPREV"},
        {vendbanco, "VENDBANCO"},  {calcresto, "CALCRESTO"},   {csepcol, "SEPARCOL"},        {cstampante, "PRINTER"},
        {Vocisped, "VOCISPED"},    {ccomuni, "LISTACOMUNI"},   {PrnBCode, "PRNBCODE"},       {CalcPrzMed, "CALCPRZMED"},
        {CalcPrzVnd, "CALCPRZVND"}, {Prezzoiva, "PREZZOIVA"}, {buonicons, "BUONICONS"}};
    for (const auto &[box, key] : generali) {
        // With the key absent these two start ticked and the others unticked.
        const bool byDefault = qstrcmp(key, "AUTOBARCODE") == 0 || qstrcmp(key, "VISUTILE") == 0;
        box->setChecked(ini.readBool(GENERALI, QLatin1String(key), byDefault));
    }
    Carattere = ini.readString(QStringLiteral("CARATTERE"), QStringLiteral("FACE"), QStringLiteral("Arial"));
    int n = 1;
    for (QRadioButton *r : {rlistino1, rlistino2, rlistino3, rlistino4}) {
        // The counter advances on each pass, also for a false value, so LISTINO3 belongs to
        // rlistino3. Only true is applied, since an exclusive radio button is switched off by
        // checking another one.
        if (ini.readBool(QStringLiteral("ARCART"), QStringLiteral("LISTINO%1").arg(n++), true))
            r->setChecked(true);
    }
    // The file counts this list and the next from 1, the combo box from 0: SERIALE=3 selects index
    // 2, and writeSettings adds the 1 back. SPEED, FREQ and LISTINO are stored as plain indexes.
    setIndexClamped(ccom, Intervalli::leggi(ini, Intervalli::Seriale) - 1);
    setIndexClamped(cmarca, Intervalli::leggi(ini, Intervalli::Marca) - 1);
    setIndexClamped(cspeed, Intervalli::leggi(ini, Intervalli::Speed));
    EmargSup->setValue(Intervalli::leggi(ini, Intervalli::MargSup));
    privati->setChecked(ini.readBool(QStringLiteral("FATTURA"), QStringLiteral("PRIVATI"), false));
    bancapp->setChecked(ini.readBool(QStringLiteral("FATTURA"), QStringLiteral("BANCAPP"), false));
    dirpalm->setText(ini.readString(QStringLiteral("PALMARE"), QStringLiteral("PATH"), QString()));
    cpalmare->setChecked(ini.readBool(QStringLiteral("PALMARE"), QStringLiteral("ENABLED"), false));
    setIndexClamped(frequenza, Intervalli::leggi(ini, Intervalli::Frequenza));
    setIndexClamped(plistino, Intervalli::leggi(ini, Intervalli::ListinoPalmare));
    FontCombo->setCurrentFont(QFont(Carattere));
    // Read back after the font is set, as the family the box settles on may differ from Carattere;
    // taken any earlier it would be the previous choice.
    m_carattereMostrato = FontCombo->currentFont().family();
}

// Only adds keys to the caller's batch. The three decimals and the font come from the globals, the
// rest from the controls, so the globals must hold the new choices before this runs or the old
// ones are stored.
void TFConfig::writeSettings(plat::IniBatch &ini) const
{
    const std::pair<QCheckBox *, const char *> generali[] = {
        {CAutoSave, "AUTOSAVE"},     {PrezzoDDT, "PREZZODDT"},   {AutoBarCode, "AUTOBARCODE"}, {VisUtile, "VISUTILE"},
        {CalcPeso, "CALCPESO"},      {AvvScorta, "AVVSCORTA"},   {AGGPRZACQ, "AGGPRZACQ"},     {CalcPrzMed, "CALCPRZMED"},
        {CalcPrzVnd, "CALCPRZVND"},  {Prezzoiva, "PREZZOIVA"},   {scaprev, "SCAPREV"},         {vendbanco, "VENDBANCO"},
        {calcresto, "CALCRESTO"},    {Vocisped, "VOCISPED"},     {ccomuni, "LISTACOMUNI"},     {PrnBCode, "PRNBCODE"},
        {csepcol, "SEPARCOL"},       {cstampante, "PRINTER"},    {buonicons, "BUONICONS"}};
    for (const auto &[box, key] : generali)
        ini.writeBool(GENERALI, QLatin1String(key), box->isChecked());
    ini.writeInteger(QStringLiteral("FATTURA"), QStringLiteral("MARGSUP"), EmargSup->value());
    ini.writeBool(QStringLiteral("FATTURA"), QStringLiteral("PRIVATI"), privati->isChecked());
    ini.writeBool(QStringLiteral("FATTURA"), QStringLiteral("BANCAPP"), bancapp->isChecked());
    ini.writeInteger(QStringLiteral("DECIMALI"), QStringLiteral("DECDET"), DecDet);
    ini.writeInteger(QStringLiteral("DECIMALI"), QStringLiteral("DECTOT"), DecTot);
    ini.writeInteger(QStringLiteral("DECIMALI"), QStringLiteral("DECQTA"), DecQta);
    ini.writeString(QStringLiteral("CARATTERE"), QStringLiteral("FACE"), Carattere);
    // With nothing selected currentIndex is -1 and 0 is written, which leggi later finds below the
    // minimum of 1 and replaces with the default 1.
    ini.writeInteger(QStringLiteral("REGCASSA"), QStringLiteral("SERIALE"), ccom->currentIndex() + 1);
    ini.writeInteger(QStringLiteral("REGCASSA"), QStringLiteral("MARCA"), cmarca->currentIndex() + 1);
    ini.writeInteger(QStringLiteral("REGCASSA"), QStringLiteral("SPEED"), cspeed->currentIndex());
    int n = 1;
    for (QRadioButton *r : {rlistino1, rlistino2, rlistino3, rlistino4})
        ini.writeBool(QStringLiteral("ARCART"), QStringLiteral("LISTINO%1").arg(n++), r->isChecked());
    ini.writeString(QStringLiteral("PALMARE"), QStringLiteral("PATH"), dirpalm->text());
    ini.writeBool(QStringLiteral("PALMARE"), QStringLiteral("ENABLED"), cpalmare->isChecked());
    ini.writeInteger(QStringLiteral("PALMARE"), QStringLiteral("FREQ"), frequenza->currentIndex());
    ini.writeInteger(QStringLiteral("PALMARE"), QStringLiteral("LISTINO"), plistino->currentIndex());
}

// Needs FDB to exist, as the table opens on its Database. The fields filled here are copies of the
// first record: a later change to CONFIG.DBF shows in them only after another call.
void TFConfig::LoadConfig()
{
    db::Table t(&FDB->Database, QStringLiteral("CONFIG.DBF"));
    t.open();
    if (t.isEmpty()) {
        // FDBCreate turns on setSavesRequired, so the new record is written inside a named save.
        // An exception from append or post skips the commit.
        db::SaveScope salva(FDB->Database, QStringLiteral("configurazione"));
        t.append();
        t.fieldByName(QStringLiteral("IMPOSPE")).setFloat(20);
        t.post();
        salva.commit();
    }
    t.first();
    auto s = [&t](const char *col) { return t.fieldByName(QLatin1String(col)).asString(); };
    Ragione = s("RAGIONE");
    Ragion2 = s("RAGION2");
    Citta = s("CITTA");
    RigaRagione = Ragione + QLatin1Char(' ') + Ragion2 + QLatin1Char(' ') + Citta;
    PIva = s("PIVA");
    RigaPIva = QStringLiteral("P.IVA ") + PIva;
    Address = s("ADDRESS");
    Email = s("EMAIL");
    Abi = s("ABI");
    Cab = s("CAB");
    Sia = s("SIA");
    Ncc = s("NCC");
    Banca = s("BANCA");
    Esiva = s("ESIVA");
    InfoInFatt = s("INFOINFATT");
    NewAnnota = s("NEWANNOTA");
    Suffisso = s("SUFFISSO");
    IsLogo = t.fieldByName(QStringLiteral("ISLOGO")).asBoolean();
    ImpoSpe = t.fieldByName(QStringLiteral("IMPOSPE")).asFloat();
    const QString cf = s("CF");
    const QString rea = s("REA");
    // Starts as one space and so is not empty even without data: with CF "A" and REA "B" it
    // becomes " - C.F. A - REA B", with neither it stays a space.
    RigaCfRea = QStringLiteral(" ");
    if (!cf.isEmpty())
        RigaCfRea += QStringLiteral("- C.F. ") + cf + QLatin1Char(' ');
    if (!rea.isEmpty())
        RigaCfRea += QStringLiteral("- REA ") + rea;
    const QString tel = s("TEL");
    const QString fax = s("FAX");
    RigaTelFax = tel.isEmpty() ? QString() : QStringLiteral("Tel ") + tel;
    if (!fax.isEmpty())
        RigaTelFax += QStringLiteral(" Fax ") + fax;
    const QString web = s("WEB");
    RigaWeb = Email.isEmpty() ? QString() : QStringLiteral(" e-mail: ") + Email;
    if (!web.isEmpty())
        RigaWeb += QStringLiteral("  WEB: ") + web;
    Passwd = s("PASSWD");
    Passar = s("PASSAR");
    t.close();
}
