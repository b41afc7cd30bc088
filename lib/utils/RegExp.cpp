// Regular-expression compiler (two passes: size, then emit) and backtracking matcher.
#include "utils/RegExp.h"

#include <cstring>
#include <new>

namespace {

// Node opcodes.
enum : uint8_t {
    END = 0,     // end of the program
    BOL = 1,     // matches at the start of the text
    EOL = 2,     // matches at the end of the text
    ANY = 3,     // any one byte
    ANYOF = 4,   // any byte of the operand set
    ANYBUT = 5,  // any byte not in the operand set
    BRANCH = 6,  // try this alternative, else the next
    BACK = 7,    // like NOTHING, but its next offset points backwards
    EXACTLY = 8, // the operand literal
    NOTHING = 9, // the empty match
    STAR = 10,   // the single-byte operand node, 0 or more times
    PLUS = 11,   // the single-byte operand node, 1 or more times
    OPEN = 20,   // OPEN + n: start of group n
    CLOSE = 30,  // CLOSE + n: end of group n
};

// What a parsed piece can match, passed up while parsing.
enum { WORST = 0, HASWIDTH = 1, SIMPLE = 2, SPSTART = 4 };

constexpr const char* kMeta = "^$.[()|?+*\\";
constexpr std::size_t kMaxProgram = 32767;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kDummy = static_cast<std::size_t>(-2);

// Bounds of one match attempt, so that a hostile expression or text can neither exhaust the stack nor
// backtrack for ever.
constexpr int kMaxDepth = 5000;
constexpr long kMaxSteps = 10'000'000;

RegExpErrorHandler g_errorHandler = nullptr;

bool IsMult(char c)
{
    return c == '*' || c == '+' || c == '?';
}

// Parses one expression text. Run once without a code block to size the program, then once to emit it.
class Compiler {
public:
    Compiler(const char* text, uint8_t* code, std::size_t capacity)
        : m_parse(text), m_code(code), m_capacity(capacity)
    {
        Byte(RegProgram::kMagic);
    }

    // Parses the whole text; false on an error, which has been reported.
    bool Parse(int& flags) { return Reg(false, flags) != kNone && !m_overflow; }
    std::size_t Size() const { return m_size; }

private:
    bool Sizing() const { return m_code == nullptr; }

    std::size_t Fail(const char* message)
    {
        RegExpError(message);
        return kNone;
    }

    void Byte(uint8_t b)
    {
        if (Sizing()) {
            ++m_size;
            return;
        }
        if (m_emit >= m_capacity) {
            m_overflow = true;
            return;
        }
        m_code[m_emit++] = b;
    }

    std::size_t Node(uint8_t op)
    {
        if (Sizing()) {
            m_size += 3;
            return kDummy;
        }
        const std::size_t at = m_emit;
        Byte(op);
        Byte(0);
        Byte(0);
        return at;
    }

    // Inserts a node in front of the operand at opnd, moving the operand up.
    void Insert(uint8_t op, std::size_t opnd)
    {
        if (Sizing()) {
            m_size += 3;
            return;
        }
        if (m_emit + 3 > m_capacity) {
            m_overflow = true;
            return;
        }
        std::memmove(m_code + opnd + 3, m_code + opnd, m_emit - opnd);
        m_emit += 3;
        m_code[opnd] = op;
        m_code[opnd + 1] = 0;
        m_code[opnd + 2] = 0;
    }

    std::size_t Next(std::size_t p) const
    {
        const unsigned offset = (m_code[p + 1] << 8) | m_code[p + 2];
        if (offset == 0)
            return kNone;
        return m_code[p] == BACK ? p - offset : p + offset;
    }

    // Points the last node of the chain starting at p to val.
    void Tail(std::size_t p, std::size_t val)
    {
        if (Sizing() || p == kDummy)
            return;
        std::size_t scan = p;
        for (std::size_t next = Next(scan); next != kNone; next = Next(scan))
            scan = next;
        const std::size_t offset = m_code[scan] == BACK ? scan - val : val - scan;
        m_code[scan + 1] = static_cast<uint8_t>((offset >> 8) & 0xFF);
        m_code[scan + 2] = static_cast<uint8_t>(offset & 0xFF);
    }

    // Tail on the operand of a branch node; nothing for other nodes.
    void OpTail(std::size_t p, std::size_t val)
    {
        if (Sizing() || p == kDummy || p == kNone || m_code[p] != BRANCH)
            return;
        Tail(p + 3, val);
    }

    // expression: branch { "|" branch }, with parentheses when paren is set.
    std::size_t Reg(bool paren, int& flagp)
    {
        flagp = HASWIDTH;
        std::size_t ret = kNone;
        int group = 0;
        if (paren) {
            if (m_groups >= RegProgram::kGroups)
                return Fail("too many ()");
            group = m_groups++;
            ret = Node(static_cast<uint8_t>(OPEN + group));
        }

        int flags = 0;
        std::size_t br = Branch(flags);
        if (br == kNone)
            return kNone;
        if (ret != kNone)
            Tail(ret, br);
        else
            ret = br;
        if (!(flags & HASWIDTH))
            flagp &= ~HASWIDTH;
        flagp |= flags & SPSTART;
        while (*m_parse == '|') {
            ++m_parse;
            br = Branch(flags);
            if (br == kNone)
                return kNone;
            Tail(ret, br);
            if (!(flags & HASWIDTH))
                flagp &= ~HASWIDTH;
            flagp |= flags & SPSTART;
        }

        const std::size_t ender = Node(static_cast<uint8_t>(paren ? CLOSE + group : END));
        Tail(ret, ender);
        if (!Sizing()) {
            for (std::size_t b = ret; b != kNone; b = Next(b))
                OpTail(b, ender);
        }

        if (paren) {
            if (*m_parse != ')')
                return Fail("unmatched ()");
            ++m_parse;
        } else if (*m_parse != '\0') {
            return Fail(*m_parse == ')' ? "unmatched ()" : "junk on end");
        }
        return ret;
    }

    // branch: a sequence of pieces.
    std::size_t Branch(int& flagp)
    {
        flagp = WORST;
        const std::size_t ret = Node(BRANCH);
        std::size_t chain = kNone;
        while (*m_parse != '\0' && *m_parse != '|' && *m_parse != ')') {
            int flags = 0;
            const std::size_t latest = Piece(flags);
            if (latest == kNone)
                return kNone;
            flagp |= flags & HASWIDTH;
            if (chain == kNone)
                flagp |= flags & SPSTART;
            else
                Tail(chain, latest);
            chain = latest;
        }
        if (chain == kNone)
            Node(NOTHING);
        return ret;
    }

    // piece: an atom with an optional "*", "+" or "?". Simple atoms repeat through STAR and PLUS; others
    // are rewritten into branches and loops.
    std::size_t Piece(int& flagp)
    {
        int flags = 0;
        const std::size_t ret = Atom(flags);
        if (ret == kNone)
            return kNone;

        const char op = *m_parse;
        if (!IsMult(op)) {
            flagp = flags;
            return ret;
        }
        if (!(flags & HASWIDTH) && op != '?')
            return Fail("*+ operand could be empty");
        flagp = (op != '+') ? (WORST | SPSTART) : (WORST | HASWIDTH);

        if (op == '*' && (flags & SIMPLE)) {
            Insert(STAR, ret);
        } else if (op == '*') {
            // x* becomes (x&|), where & loops back to the branch.
            Insert(BRANCH, ret);
            OpTail(ret, Node(BACK));
            OpTail(ret, ret);
            Tail(ret, Node(BRANCH));
            Tail(ret, Node(NOTHING));
        } else if (op == '+' && (flags & SIMPLE)) {
            Insert(PLUS, ret);
        } else if (op == '+') {
            // x+ becomes x(&|), where & loops back to x.
            const std::size_t next = Node(BRANCH);
            Tail(ret, next);
            Tail(Node(BACK), ret);
            Tail(next, Node(BRANCH));
            Tail(ret, Node(NOTHING));
        } else {
            // x? becomes (x|).
            Insert(BRANCH, ret);
            Tail(ret, Node(BRANCH));
            const std::size_t next = Node(NOTHING);
            Tail(ret, next);
            OpTail(ret, next);
        }
        ++m_parse;
        if (IsMult(*m_parse))
            return Fail("nested *?+");
        return ret;
    }

    std::size_t Atom(int& flagp)
    {
        flagp = WORST;
        std::size_t ret = kNone;
        switch (*m_parse++) {
        case '^':
            ret = Node(BOL);
            break;
        case '$':
            ret = Node(EOL);
            break;
        case '.':
            ret = Node(ANY);
            flagp |= HASWIDTH | SIMPLE;
            break;
        case '[': {
            if (*m_parse == '^') {
                ret = Node(ANYBUT);
                ++m_parse;
            } else {
                ret = Node(ANYOF);
            }
            if (*m_parse == ']' || *m_parse == '-')
                Byte(static_cast<uint8_t>(*m_parse++));
            while (*m_parse != '\0' && *m_parse != ']') {
                if (*m_parse == '-') {
                    ++m_parse;
                    if (*m_parse == ']' || *m_parse == '\0') {
                        Byte('-');
                    } else {
                        // The byte before the "-" is already in the set.
                        int from = static_cast<uint8_t>(m_parse[-2]) + 1;
                        const int to = static_cast<uint8_t>(*m_parse);
                        if (from > to + 1)
                            return Fail("invalid [] range");
                        for (; from <= to; ++from)
                            Byte(static_cast<uint8_t>(from));
                        ++m_parse;
                    }
                } else {
                    Byte(static_cast<uint8_t>(*m_parse++));
                }
            }
            Byte('\0');
            if (*m_parse != ']')
                return Fail("unmatched []");
            ++m_parse;
            flagp |= HASWIDTH | SIMPLE;
            break;
        }
        case '(': {
            int flags = 0;
            ret = Reg(true, flags);
            if (ret == kNone)
                return kNone;
            flagp |= flags & (HASWIDTH | SPSTART);
            break;
        }
        case '\0':
        case '|':
        case ')':
            // Callers stop before these.
            return Fail("internal urp");
        case '?':
        case '+':
        case '*':
            return Fail("?+* follows nothing");
        case '\\':
            if (*m_parse == '\0')
                return Fail("trailing \\");
            ret = Node(EXACTLY);
            Byte(static_cast<uint8_t>(*m_parse++));
            Byte('\0');
            flagp |= HASWIDTH | SIMPLE;
            break;
        default: {
            --m_parse;
            std::size_t len = std::strcspn(m_parse, kMeta);
            if (len == 0)
                return Fail("internal disaster");
            // A quantifier after a run applies to its last byte only: leave that byte for the next piece.
            if (len > 1 && IsMult(m_parse[len]))
                --len;
            flagp |= HASWIDTH;
            if (len == 1)
                flagp |= SIMPLE;
            ret = Node(EXACTLY);
            for (; len > 0; --len)
                Byte(static_cast<uint8_t>(*m_parse++));
            Byte('\0');
            break;
        }
        }
        return ret;
    }

    const char* m_parse;
    uint8_t* m_code;
    std::size_t m_capacity;
    std::size_t m_emit = 0;
    std::size_t m_size = 0;
    int m_groups = 1;
    bool m_overflow = false;
};

// Runs the compiled program against one text.
class Matcher {
public:
    Matcher(RegProgram& program, const char* text) : m_program(program), m_bol(text) {}

    // One attempt at the given position.
    bool Try(const char* at)
    {
        for (int i = 0; i < RegProgram::kGroups; ++i) {
            m_program.startp[i] = nullptr;
            m_program.endp[i] = nullptr;
        }
        m_input = at;
        if (!Match(1))
            return false;
        m_program.startp[0] = at;
        m_program.endp[0] = m_input;
        return true;
    }

    bool Aborted() const { return m_aborted; }

private:
    uint8_t Op(std::size_t p) const { return m_program.code[p]; }
    const char* Operand(std::size_t p) const { return reinterpret_cast<const char*>(&m_program.code[p + 3]); }

    std::size_t Next(std::size_t p) const
    {
        const unsigned offset = (m_program.code[p + 1] << 8) | m_program.code[p + 2];
        if (offset == 0)
            return kNone;
        const std::size_t next = Op(p) == BACK ? p - offset : p + offset;
        // A next node outside the program only comes from damage; it ends the chain.
        return (next + 3 <= m_program.codeSize) ? next : kNone;
    }

    bool Abort(const char* message)
    {
        RegExpError(message);
        m_aborted = true;
        return false;
    }

    // True when the rest of the program from scan matches at the input position; the input then stands
    // where the match ended.
    bool Match(std::size_t scan)
    {
        if (m_aborted)
            return false;
        if (++m_depth > kMaxDepth) {
            --m_depth;
            return Abort("match too complex");
        }
        const bool matched = MatchChain(scan);
        --m_depth;
        return matched;
    }

    bool MatchChain(std::size_t scan)
    {
        while (scan != kNone) {
            if (scan + 3 > m_program.codeSize)
                return Abort("corrupted pointers");
            if (++m_steps > kMaxSteps)
                return Abort("match too complex");
            std::size_t next = Next(scan);
            const uint8_t op = Op(scan);
            switch (op) {
            case BOL:
                if (m_input != m_bol)
                    return false;
                break;
            case EOL:
                if (*m_input != '\0')
                    return false;
                break;
            case ANY:
                if (*m_input == '\0')
                    return false;
                ++m_input;
                break;
            case EXACTLY: {
                const char* operand = Operand(scan);
                if (*operand != *m_input)
                    return false;
                const std::size_t len = std::strlen(operand);
                if (len > 1 && std::strncmp(operand, m_input, len) != 0)
                    return false;
                m_input += len;
                break;
            }
            case ANYOF:
                if (*m_input == '\0' || std::strchr(Operand(scan), *m_input) == nullptr)
                    return false;
                ++m_input;
                break;
            case ANYBUT:
                if (*m_input == '\0' || std::strchr(Operand(scan), *m_input) != nullptr)
                    return false;
                ++m_input;
                break;
            case NOTHING:
            case BACK:
                break;
            case BRANCH:
                if (next == kNone || Op(next) != BRANCH) {
                    // Only one alternative: no need to recurse.
                    next = scan + 3;
                } else {
                    do {
                        const char* save = m_input;
                        if (Match(scan + 3))
                            return true;
                        m_input = save;
                        scan = Next(scan);
                    } while (scan != kNone && Op(scan) == BRANCH);
                    return false;
                }
                break;
            case STAR:
            case PLUS: {
                // Take as many as possible, then give back one at a time. When a literal follows, only
                // positions where it can start are tried.
                const char nextch = (next != kNone && Op(next) == EXACTLY) ? *Operand(next) : '\0';
                const long min = op == STAR ? 0 : 1;
                const char* save = m_input;
                long count = static_cast<long>(Repeat(scan + 3));
                while (count >= min) {
                    if (nextch == '\0' || *m_input == nextch) {
                        if (Match(next))
                            return true;
                        if (m_aborted)
                            return false;
                    }
                    if (count == min)
                        break;
                    --count;
                    m_input = save + count;
                }
                return false;
            }
            case END:
                return true;
            default:
                if (op > OPEN && op < OPEN + RegProgram::kGroups) {
                    const int group = op - OPEN;
                    const char* save = m_input;
                    if (!Match(next))
                        return false;
                    // Keep the position of a later pass through the same group when it has one.
                    if (m_program.startp[group] == nullptr)
                        m_program.startp[group] = save;
                    return true;
                }
                if (op > CLOSE && op < CLOSE + RegProgram::kGroups) {
                    const int group = op - CLOSE;
                    const char* save = m_input;
                    if (!Match(next))
                        return false;
                    if (m_program.endp[group] == nullptr)
                        m_program.endp[group] = save;
                    return true;
                }
                return Abort("memory corruption");
            }
            scan = next;
        }
        return Abort("corrupted pointers");
    }

    // Counts how many times the single-byte node at p matches from the input position, and advances.
    std::size_t Repeat(std::size_t p)
    {
        const char* scan = m_input;
        const char* operand = Operand(p);
        std::size_t count = 0;
        switch (Op(p)) {
        case ANY:
            count = std::strlen(scan);
            scan += count;
            break;
        case EXACTLY:
            while (*scan != '\0' && *operand == *scan) {
                ++count;
                ++scan;
            }
            break;
        case ANYOF:
            while (*scan != '\0' && std::strchr(operand, *scan) != nullptr) {
                ++count;
                ++scan;
            }
            break;
        case ANYBUT:
            while (*scan != '\0' && std::strchr(operand, *scan) == nullptr) {
                ++count;
                ++scan;
            }
            break;
        default:
            RegExpError("internal foulup");
            count = 0;
            break;
        }
        m_input = scan;
        return count;
    }

    RegProgram& m_program;
    const char* m_bol;
    const char* m_input = nullptr;
    int m_depth = 0;
    long m_steps = 0;
    bool m_aborted = false;
};

} // namespace

void RegExpError(const char* message)
{
    if (g_errorHandler != nullptr)
        g_errorHandler(message);
}

RegExpErrorHandler SetRegExpErrorHandler(RegExpErrorHandler handler)
{
    const RegExpErrorHandler previous = g_errorHandler;
    g_errorHandler = handler;
    return previous;
}

std::unique_ptr<RegProgram> RegExp::Compile(const char* expression)
{
    if (expression == nullptr) {
        RegExpError("NULL argument");
        return nullptr;
    }

    int flags = 0;
    Compiler sizing(expression, nullptr, 0);
    if (!sizing.Parse(flags))
        return nullptr;
    const std::size_t size = sizing.Size();
    if (size >= kMaxProgram) {
        RegExpError("regexp too big");
        return nullptr;
    }

    auto program = std::unique_ptr<RegProgram>(new (std::nothrow) RegProgram);
    if (program != nullptr)
        program->code.reset(new (std::nothrow) uint8_t[size]);
    if (program == nullptr || program->code == nullptr) {
        RegExpError("out of space");
        return nullptr;
    }
    program->codeSize = size;

    Compiler emit(expression, program->code.get(), size);
    if (!emit.Parse(flags)) {
        RegExpError("internal disaster");
        return nullptr;
    }

    // With a single top-level branch, note what lets the matcher skip positions quickly.
    const uint8_t* code = program->code.get();
    auto next = [&](std::size_t p) -> std::size_t {
        const unsigned offset = (code[p + 1] << 8) | code[p + 2];
        if (offset == 0)
            return kNone;
        return code[p] == BACK ? p - offset : p + offset;
    };
    std::size_t scan = 1;
    if (code[next(scan)] == END) {
        scan += 3;
        if (code[scan] == EXACTLY)
            program->start = static_cast<char>(code[scan + 3]);
        else if (code[scan] == BOL)
            program->anchored = true;

        // An expression starting with a repeated piece has no start byte to look for; instead require the
        // longest literal (the last of equal length), which is cheap to search for first.
        if (flags & SPSTART) {
            std::ptrdiff_t longest = -1;
            std::size_t length = 0;
            for (; scan != kNone; scan = next(scan)) {
                if (code[scan] != EXACTLY)
                    continue;
                const std::size_t len = std::strlen(reinterpret_cast<const char*>(code + scan + 3));
                if (len >= length) {
                    longest = static_cast<std::ptrdiff_t>(scan + 3);
                    length = len;
                }
            }
            program->mustAt = longest;
            program->mustLength = length;
        }
    }
    return program;
}

int RegExp::Execute(RegProgram* program, const char* text)
{
    if (program == nullptr || text == nullptr) {
        RegExpError("NULL parameter");
        return 0;
    }
    // The program must begin with the magic byte and end in the zero bytes of its END node, so that no
    // operand runs off its end.
    if (program->code == nullptr || program->codeSize < 4 || program->code[0] != RegProgram::kMagic ||
        program->code[program->codeSize - 1] != 0) {
        RegExpError("corrupted program");
        return 0;
    }

    if (program->mustAt >= 0) {
        const char* must = reinterpret_cast<const char*>(program->code.get() + program->mustAt);
        if (std::strstr(text, must) == nullptr)
            return 0;
    }

    Matcher matcher(*program, text);
    if (program->anchored)
        return matcher.Try(text) ? 1 : 0;

    const char* s = text;
    if (program->start != '\0') {
        while ((s = std::strchr(s, program->start)) != nullptr) {
            if (matcher.Try(s))
                return 1;
            if (matcher.Aborted())
                return 0;
            ++s;
        }
        return 0;
    }
    do {
        if (matcher.Try(s))
            return 1;
        if (matcher.Aborted())
            return 0;
    } while (*s++ != '\0');
    return 0;
}
