/*
 * Defines a family of exceptions rooted in one class, so a handler can catch a single kind or a
 * whole branch through its base. Each class gives its own name through KindName, which
 * DescribeException puts before the message. Kinds that add nothing else come from one macro,
 * undefined again at the end so that it doesn't reach including files.
 */
#pragma once
// Exception kinds that callers distinguish: each mirrors a failure class the game reports or catches.
#include <stdexcept>
#include <string>
#include <vector>
#include <exception>

namespace engine {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    // The short kind name used when an exception is written to the log.
    virtual const char* KindName() const noexcept { return "Exception"; }
};

// The logged name is the class name itself, and the base's constructors are inherited, so a new
// kind takes the same arguments as its base. A subclass written by hand without KindName would be
// logged under its base's name.
#define ENGINE_EXCEPTION_KIND(Name, Base)                                   \
    class Name : public Base {                                             \
    public:                                                                \
        using Base::Base;                                                  \
        const char* KindName() const noexcept override { return #Name; }   \
    };

class ArgumentException : public Exception {
public:
    // The base is built before ParamName, so the message is put together before the move empties
    // paramName. "Bad size" with "count" reads: Bad size (Parameter 'count').
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : Exception(paramName.empty() ? message : message + " (Parameter '" + paramName + "')"),
          ParamName(std::move(paramName)) {}
    const char* KindName() const noexcept override { return "ArgumentException"; }
    std::string ParamName;
};

// A handler for a base kind also takes those below it, as IOException does FileNotFoundException,
// so the narrower handler must come first.
ENGINE_EXCEPTION_KIND(ArgumentNullException, ArgumentException)
ENGINE_EXCEPTION_KIND(ArgumentOutOfRangeException, ArgumentException)
ENGINE_EXCEPTION_KIND(InvalidOperationException, Exception)
ENGINE_EXCEPTION_KIND(ObjectDisposedException, InvalidOperationException)
ENGINE_EXCEPTION_KIND(InvalidCastException, Exception)
ENGINE_EXCEPTION_KIND(KeyNotFoundException, Exception)
ENGINE_EXCEPTION_KIND(FormatException, Exception)
ENGINE_EXCEPTION_KIND(IndexOutOfRangeException, Exception)
ENGINE_EXCEPTION_KIND(NullReferenceException, Exception)
ENGINE_EXCEPTION_KIND(MissingReferenceException, Exception)
ENGINE_EXCEPTION_KIND(NotSupportedException, Exception)
ENGINE_EXCEPTION_KIND(NotImplementedException, Exception)
ENGINE_EXCEPTION_KIND(TimeoutException, Exception)
ENGINE_EXCEPTION_KIND(IOException, Exception)
ENGINE_EXCEPTION_KIND(FileNotFoundException, IOException)
ENGINE_EXCEPTION_KIND(DirectoryNotFoundException, IOException)
ENGINE_EXCEPTION_KIND(UnauthorizedAccessException, Exception)

// Raised by cancelled operations; fire-and-forget handlers skip these when logging.
class OperationCanceledException : public Exception {
public:
    OperationCanceledException() : Exception("The operation was canceled.") {}
    explicit OperationCanceledException(const std::string& message) : Exception(message) {}
    const char* KindName() const noexcept override { return "OperationCanceledException"; }
};
ENGINE_EXCEPTION_KIND(TaskCanceledException, OperationCanceledException)

// Several failures gathered from tasks awaited together.
class AggregateException : public Exception {
public:
    // what() holds only the summary message. DescribeException doesn't look into InnerExceptions,
    // so a logger has to walk them itself to show the causes.
    explicit AggregateException(std::vector<std::exception_ptr> inner,
                                const std::string& message = "One or more errors occurred.")
        : Exception(message), InnerExceptions(std::move(inner)) {}
    const char* KindName() const noexcept override { return "AggregateException"; }
    std::vector<std::exception_ptr> InnerExceptions;
};

#undef ENGINE_EXCEPTION_KIND

// "Kind: message" for any exception, for the log.
std::string DescribeException(const std::exception& e);
std::string DescribeException(std::exception_ptr e);

} // namespace engine
