#pragma once
// The stop when memory runs out: "out of memory while " and what the program
// was doing, through the one fatal stop, with status 1. What it does is told
// by Doing objects alive on the thread (the innermost names it); a thread
// working for another says so with OnBehalfOf.
#include <string>

class Doing {
public:
    explicit Doing(std::string what);  // "reading x.frc", "writing x_dens.csv", ...
    ~Doing();
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;
    static const Doing* Current();  // this thread's innermost, or null

    // For the life of the object, this thread works at what outer names
    // (outer lives longer: the thread that started this one waits for it).
    class OnBehalfOf {
    public:
        explicit OnBehalfOf(const Doing* outer);
        ~OnBehalfOf();
        OnBehalfOf(const OnBehalfOf&) = delete;
        OnBehalfOf& operator=(const OnBehalfOf&) = delete;

    private:
        const Doing* saved_;
    };

private:
    std::string what_;
    const Doing* outer_;
    friend std::string OutOfMemoryLine();
};

// "out of memory while " and the innermost activity ("while running" when
// none is named).
std::string OutOfMemoryLine();

// Installs the stop for a failed allocation (the new handler) and for an
// exception nobody caught (std::terminate): a failed allocation or thread
// start is the stop above; anything else removes the temporaries of files
// being written and aborts as before.
void StopWhenMemoryRunsOut();
