#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

// A cell as the engine gave it: its bytes (UTF-8 text, or a value in the
// server's text form), kept in its table's own store until the cell is first
// read. A list of a month's bills shows a few dozen rows of thousands, and a
// report prints a few of a row's columns.
struct EngineText
{
    // Makes the value of bytes of the engine's type; null: they are text.
    using Make = QVariant (*)(const char *bytes, int size, unsigned type);
    const char *bytes;
    int size;
    unsigned type;
    Make make;
};
Q_DECLARE_METATYPE(EngineText)

// Rows of one width held in blocks of many rows. A month of bills is
// thousands of rows: a vector of its own for each row cost an allocation and
// a free per row, more than reading the row from the engine. Addressed as a
// vector of rows: table[row][column]; a cell read is a QVariant as the
// engine's driver makes it, its text made at its first reading.
class RowTable
{
    template <typename Cell>
    class RowRef
    {
    public:
        RowRef(QVariant *cells, int width) : m_cells(cells), m_width(width) {}
        Cell &operator[](int column) const { return made(m_cells[column]); }
        // The cell moved as it lies, its text not made: a column moved to
        // another place in a row is made when it is read there, if ever.
        void move(int from, int to) const
        {
            m_cells[to] = std::exchange(m_cells[from], QVariant());
        }
        qsizetype size() const { return m_width; }
        operator QVector<QVariant>() const
        {
            for (int c = 0; c < m_width; ++c)
                made(m_cells[c]);
            return QVector<QVariant>(m_cells, m_cells + m_width);
        }
        // Cells past the values' end become null.
        const RowRef &operator=(const QVector<QVariant> &values) const
        {
            for (int c = 0; c < m_width; ++c)
                m_cells[c] = c < values.size() ? values[c] : QVariant();
            return *this;
        }

    private:
        QVariant *m_cells;
        int m_width;
    };

public:
    using Row = RowRef<QVariant>;
    using ConstRow = RowRef<const QVariant>;

    // The engine's bytes as a cell, copied into this table's store with the
    // NUL that ends them: both engines end a value so, and the server's
    // conversions read up to it.
    QVariant engineText(const char *bytes, int size, EngineText::Make make = nullptr, unsigned type = 0)
    {
        return QVariant::fromValue(EngineText{m_texts.keep(bytes, size), size, type, make});
    }

    RowTable() = default;
    explicit RowTable(int width) : m_width(width), m_blockRows(blockRowsFor(width)) {}
    RowTable(RowTable &&) = default;
    RowTable &operator=(RowTable &&) = default;
    RowTable(const RowTable &) = delete;
    RowTable &operator=(const RowTable &) = delete;
    // Rows worked out in code, each cut or padded to the width.
    RowTable(QVector<QVector<QVariant>> &&rows, int width) : RowTable(width)
    {
        for (QVector<QVariant> &r : rows) {
            QVariant *cells = appendRow();
            for (int c = 0; c < width && c < r.size(); ++c)
                cells[c] = std::move(r[c]);
        }
        rows.clear();
    }

    int width() const { return m_width; }
    qsizetype size() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    void clear()
    {
        m_blocks.clear();
        m_rows = 0;
        m_texts = {};
    }

    Row operator[](qsizetype row) { return {cell(row), m_width}; }
    // Reading a cell may make its text: the table is the same table after.
    ConstRow operator[](qsizetype row) const { return {const_cast<RowTable *>(this)->cell(row), m_width}; }

    // A new last row of null cells, to be filled by the caller.
    QVariant *appendRow()
    {
        std::vector<QVariant> &block = blockForNewRow();
        block.resize(block.size() + size_t(m_width));
        ++m_rows;
        return block.data() + block.size() - size_t(m_width);
    }
    // A new last row of the values value(0) to value(width - 1), each made
    // in its cell: a row read from the engine is not first made null.
    template <typename Value>
    QVariant *appendRowOf(Value &&value)
    {
        std::vector<QVariant> &block = blockForNewRow();
        for (int c = 0; c < m_width; ++c)
            block.emplace_back(value(c));
        ++m_rows;
        return block.data() + block.size() - size_t(m_width);
    }
    void append(const QVector<QVariant> &values)
    {
        appendRow();
        (*this)[m_rows - 1] = values;
    }
    // The other table's rows after these, as wide as these.
    void append(RowTable &&other)
    {
        other.setWidth(m_width);
        for (qsizetype r = 0; r < other.m_rows; ++r)
            std::move(other.cell(r), other.cell(r) + m_width, appendRow());
        // Its texts not read yet stay where they are, now in this table's store.
        m_texts.take(std::move(other.m_texts));
        other.clear();
    }
    void removeAt(qsizetype row)
    {
        for (qsizetype r = row + 1; r < m_rows; ++r)
            std::move(cell(r), cell(r) + m_width, cell(r - 1));
        truncate(m_rows - 1);
    }
    // The rows for which drop(row) is true taken out, the others kept in
    // their order; drop is asked once for each row, in order.
    template <typename Drop>
    void removeRowsIf(Drop drop)
    {
        qsizetype kept = 0;
        for (qsizetype r = 0; r < m_rows; ++r) {
            if (drop(r))
                continue;
            if (kept != r)
                std::move(cell(r), cell(r) + m_width, cell(kept));
            ++kept;
        }
        truncate(kept);
    }

    // Every row made this wide: cells added are null, cells past it dropped.
    void setWidth(int width)
    {
        if (width == m_width)
            return;
        RowTable wider(width);
        const int kept = qMin(width, m_width);
        for (qsizetype r = 0; r < m_rows; ++r)
            std::move(cell(r), cell(r) + kept, wider.appendRow());
        wider.m_texts = std::move(m_texts);
        *this = std::move(wider);
    }

private:
    static QVariant &made(QVariant &cell)
    {
        if (cell.metaType() == QMetaType::fromType<EngineText>()) {
            const EngineText text = *static_cast<const EngineText *>(cell.constData());
            cell = text.make ? text.make(text.bytes, text.size, text.type) : QString::fromUtf8(text.bytes, text.size);
        }
        return cell;
    }
    // The bytes of cells not read yet, in chunks that never move: a cell
    // points into them until it is made.
    class TextStore
    {
    public:
        TextStore() = default;
        TextStore(TextStore &&other) noexcept { *this = std::move(other); }
        TextStore &operator=(TextStore &&other) noexcept
        {
            m_chunks = std::move(other.m_chunks);
            m_at = std::exchange(other.m_at, nullptr);
            m_left = std::exchange(other.m_left, 0);
            m_nextChunk = std::exchange(other.m_nextChunk, FirstChunkBytes);
            return *this;
        }
        const char *keep(const char *bytes, int size)
        {
            const qsizetype needed = qsizetype(size) + 1;
            if (m_left < needed) {
                // Doubling up to the chunk's size: a read of one row keeps little.
                m_nextChunk = std::min(ChunkBytes, m_nextChunk * 2);
                const qsizetype chunk = std::max(m_nextChunk, needed);
                m_chunks.emplace_back(new char[size_t(chunk)]);
                m_at = m_chunks.back().get();
                m_left = chunk;
            }
            char *kept = m_at;
            if (size > 0)
                std::memcpy(kept, bytes, size_t(size));
            kept[size] = '\0';
            m_at += needed;
            m_left -= needed;
            return kept;
        }
        // The other store's chunks kept here too; this one goes on writing
        // into its own.
        void take(TextStore &&other)
        {
            std::move(other.m_chunks.begin(), other.m_chunks.end(), std::back_inserter(m_chunks));
            other = {};
        }

    private:
        // Texts are copied into chunks of up to this size, a longer one into its own.
        static constexpr qsizetype ChunkBytes = 16 * 1024;
        static constexpr qsizetype FirstChunkBytes = 256;
        std::vector<std::unique_ptr<char[]>> m_chunks;
        char *m_at = nullptr;
        qsizetype m_left = 0;
        qsizetype m_nextChunk = FirstChunkBytes;
    };

    // Rows are kept in blocks of about this size, each allocated once at its
    // full size: one block grown by doubling copied every value held so far
    // at each growth, and touched fresh memory twice.
    static constexpr qsizetype BlockBytes = 32 * 1024;
    static qsizetype blockRowsFor(int width)
    {
        return qMax<qsizetype>(1, BlockBytes / qsizetype(sizeof(QVariant) * qMax(1, width)));
    }
    // The first `rows` rows kept, the others dropped.
    void truncate(qsizetype rows)
    {
        const qsizetype blocks = (rows + m_blockRows - 1) / m_blockRows;
        m_blocks.resize(size_t(blocks));
        if (blocks > 0)
            m_blocks.back().resize(size_t((rows - (blocks - 1) * m_blockRows) * m_width));
        m_rows = rows;
    }
    // The block the next row goes into, each allocated once at its full size.
    std::vector<QVariant> &blockForNewRow()
    {
        if (m_rows % m_blockRows == 0) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(size_t(m_blockRows) * size_t(m_width));
        }
        return m_blocks.back();
    }
    QVariant *cell(qsizetype row) { return m_blocks[size_t(row / m_blockRows)].data() + (row % m_blockRows) * m_width; }
    const QVariant *cell(qsizetype row) const
    {
        return m_blocks[size_t(row / m_blockRows)].data() + (row % m_blockRows) * m_width;
    }

    std::vector<std::vector<QVariant>> m_blocks;
    TextStore m_texts;
    int m_width = 0;
    qsizetype m_blockRows = blockRowsFor(0);
    qsizetype m_rows = 0;
};
