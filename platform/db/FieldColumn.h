#pragma once

#include <QString>

#include "Dataset.h"

// A field's column, looked up by its name once for each arrangement of the
// dataset's fields: for code that reads the field of every row (a calculated
// field, a grid's filter), where a look-up by name at every cell cost more
// than reading the cell.
class FieldColumn
{
public:
    explicit FieldColumn(QString name) : m_name(std::move(name)) {}
    // -1 when the dataset has no such field.
    int in(const Dataset &rows) const
    {
        if (&rows != m_rows || rows.fieldsVersion() != m_version) {
            m_rows = &rows;
            m_version = rows.fieldsVersion();
            m_column = rows.fieldIndex(m_name);
        }
        return m_column;
    }

private:
    QString m_name;
    mutable const Dataset *m_rows = nullptr;
    mutable quint64 m_version = 0;
    mutable int m_column = -1;
};
