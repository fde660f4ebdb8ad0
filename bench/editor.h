#pragma once

// The yardsticks the document editors' cases are set against, the same for the sales and the
// purchase editor: the lines of a document rewritten and read back with the engine alone, and the
// barcode key search alone.

#include "report.h"

#include "db/Table.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/Data.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

struct EditorYardsticks {
    static inline QString lineTable;
    static inline int savedNumReg = 0, readNumReg = 0;
    static inline QList<QVariantMap> saved;
    static inline QStringList barcodes;

    static void rewriteLinesOnly(benchmark::State &state)
    {
        for (auto _ : state)
            RiscriviRighe(FDB->Database, lineTable, savedNumReg, saved);
    }
    static void readLinesOnly(benchmark::State &state)
    {
        for (auto _ : state)
            benchmark::DoNotOptimize(LeggiRighe(FDB->Database, lineTable, readNumReg).size());
    }
    static void barcodeKeyOnly(benchmark::State &state)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE"));
        t.open();
        int i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(t.findKey(barcodes[i++ % barcodes.size()]));
    }
};

// Runs "yardstick_rewrite_50_lines" (the lines of document `savedNumReg` of `lineTable`, the one
// the save case left, written again), "yardstick_read_50_lines" (the lines of `readNumReg` read)
// and "yardstick_barcode_key" (a key search of each of `barcodes` in turn), their medians into
// `seconds`. Returns the lines the save left, as the rewrite writes them.
inline QList<QVariantMap> runEditorYardsticks(std::map<std::string, double> &seconds,
                                              const QString &lineTable, int savedNumReg, int readNumReg,
                                              const QStringList &barcodes)
{
    EditorYardsticks::lineTable = lineTable;
    EditorYardsticks::savedNumReg = savedNumReg;
    EditorYardsticks::readNumReg = readNumReg;
    EditorYardsticks::barcodes = barcodes;
    EditorYardsticks::saved = LeggiRighe(FDB->Database, lineTable, savedNumReg);
    for (QVariantMap &r : EditorYardsticks::saved)
        r.remove(QStringLiteral("NUMREG"));
    addMedianCase("yardstick_rewrite_50_lines", EditorYardsticks::rewriteLinesOnly);
    addMedianCase("yardstick_read_50_lines", EditorYardsticks::readLinesOnly);
    addMedianCase("yardstick_barcode_key", EditorYardsticks::barcodeKeyOnly);
    MedianRecorder recorder(seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder, ".*yardstick.*");
    return EditorYardsticks::saved;
}

} // namespace bench
