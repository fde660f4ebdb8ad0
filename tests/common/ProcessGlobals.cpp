/*
 * Keeps one snapshot of the program's global variables and writes it back as each test starts.
 * Installing takes the snapshot first, then registers a listener with GoogleTest that does the
 * restoring. Capture and restore share the snapshot through one accessor, and a global is covered
 * when it has a field there and a line in both.
 */
#include "ProcessGlobals.h"

#include "foundation/shared/Giacenze.h"
#include "articles/articoli.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Rate.h"
#include "foundation/startup/Services.h"
#include "foundation/printing/Stampa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>

namespace {

struct Values {
    QString pathProgramma;
    int decDet, decTot, decQta, margSup;
    QString carattere;
    QString rigaIntestazione;
    std::array<double, 6> ivaAliquota, ivaImponibile, ivaImposta;
    std::array<QString, 5> dataRata;
    std::array<double, 5> importoRata;
    bool conIva;
    std::function<void(const QString &)> backupArchivi;
    std::function<bool(const QString &)> importOrdini, importCarichi;
    int numArrivati, numAggiunti;
    std::array<double, AccumSize> accum1, accum2, accum3;
};

// Empty until the first capture, which is how a restore knows it has nothing to put back.
std::optional<Values> &captured()
{
    static std::optional<Values> v;
    return v;
}

// Plain arrays can't be assigned, hence the copy; N is deduced from both sides, so differing
// lengths don't compile.
template <size_t N> void copyArray(const double (&from)[N], std::array<double, N> &to)
{
    std::copy(std::begin(from), std::end(from), to.begin());
}

template <size_t N> void copyArray(const std::array<double, N> &from, double (&to)[N])
{
    std::copy(from.begin(), from.end(), std::begin(to));
}

// GoogleTest calls this before it builds the test's fixture, so SetUp already sees the restored
// values and its own changes last through the test. Changes made in SetUpTestSuite come earlier
// and are undone here.
class RestoreListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { ProcessGlobals::restore(); }
};

} // namespace

void ProcessGlobals::capture()
{
    // A second capture replaces the first snapshot. Fields start as zero or empty, so one not
    // filled below would be restored that way.
    Values &v = captured().emplace(); // large: kept off the stack
    v.pathProgramma = PathProgramma;
    v.decDet = DecDet;
    v.decTot = DecTot;
    v.decQta = DecQta;
    v.margSup = MargSup;
    v.carattere = Carattere;
    v.rigaIntestazione = RigaIntestazione;
    v.ivaAliquota = IvaAliquota;
    v.ivaImponibile = IvaImponibile;
    v.ivaImposta = IvaImposta;
    v.dataRata = DataRata;
    v.importoRata = ImportoRata;
    v.conIva = ConIva;
    v.backupArchivi = Services::BackupArchivi;
    v.importOrdini = Services::ImportOrdini;
    v.importCarichi = Services::ImportCarichi;
    v.numArrivati = NumArrivati;
    v.numAggiunti = NumAggiunti;
    copyArray(Accum1, v.accum1);
    copyArray(Accum2, v.accum2);
    copyArray(Accum3, v.accum3);
}

void ProcessGlobals::restore()
{
    if (!captured())
        return;
    const Values &v = *captured();
    PathProgramma = v.pathProgramma;
    DecDet = v.decDet;
    DecTot = v.decTot;
    DecQta = v.decQta;
    MargSup = v.margSup;
    Carattere = v.carattere;
    RigaIntestazione = v.rigaIntestazione;
    IvaAliquota = v.ivaAliquota;
    IvaImponibile = v.ivaImponibile;
    IvaImposta = v.ivaImposta;
    DataRata = v.dataRata;
    ImportoRata = v.importoRata;
    ConIva = v.conIva;
    // A hook set by a test may refer to that test's own objects; putting the old one back keeps
    // later tests from calling it.
    Services::BackupArchivi = v.backupArchivi;
    Services::ImportOrdini = v.importOrdini;
    Services::ImportCarichi = v.importCarichi;
    NumArrivati = v.numArrivati;
    NumAggiunti = v.numAggiunti;
    copyArray(v.accum1, Accum1);
    copyArray(v.accum2, Accum2);
    copyArray(v.accum3, Accum3);
}

void ProcessGlobals::install()
{
    // Captured before the listener can run, so the first restore has values to write. The listener
    // list owns the new object and deletes it.
    capture();
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreListener);
}
