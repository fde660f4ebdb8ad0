#include "TempFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

TempFolder::TempFolder(bool withTables)
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot make a temporary folder";
    if (withTables) {
        const int rc = QProcess::execute(QStringLiteral(ZEST_MAKETABLES),
                                         {dati(), QStringLiteral(ZEST_SOURCE_DIR "/data")});
        if (rc != 0)
            ADD_FAILURE() << "maketables failed with " << rc;
    }
}
