// The input test of a running search, on the two kinds of input an engine meets: a
// pipe (every GUI) and a terminal (a person typing).
#include "platform/plateforme.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Puts `fd` in place of standard input for the life of the object.
class EntreeRemplacee {
public:
    explicit EntreeRemplacee(int fd) : ancienne_(dup(0)) {
        dup2(fd, 0);
        std::clearerr(stdin);
    }
    ~EntreeRemplacee() {
        // Drop whatever stdio still holds of the replaced input.
        while (entree_disponible() && !std::feof(stdin) && std::getc(stdin) != EOF) {
        }
        dup2(ancienne_, 0);
        close(ancienne_);
        std::clearerr(stdin);
    }

private:
    int ancienne_;
};

void ecrit(int fd, const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }

}  // namespace

TEST(Entree, PipeReportsWordsNotBlanksAndAClosedPipeAsWaiting) {
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    {
        EntreeRemplacee remplace(tube[0]);
        EXPECT_EQ(entree_disponible(), 0);
        ecrit(tube[1], "\n \t\r\n");
        EXPECT_EQ(entree_disponible(), 0) << "blanks alone would make the reader block";
        ecrit(tube[1], "  stop\n");
        EXPECT_NE(entree_disponible(), 0);
        // The word is still there to be read, and so is the rest of its line.
        char mot[16] = {};
        ASSERT_EQ(std::fscanf(stdin, "%15s", mot), 1);
        EXPECT_STREQ(mot, "stop");
        EXPECT_EQ(entree_disponible(), 0) << "the line end of a command read is no new command";
        close(tube[1]);
        EXPECT_NE(entree_disponible(), 0) << "a closed input counts as waiting";
        EXPECT_EQ(std::getc(stdin), EOF);
        EXPECT_NE(entree_disponible(), 0) << "and goes on counting";
    }
    close(tube[0]);
}

TEST(Entree, TerminalReportsAWholeLineAndAHangUpAsWaiting) {
    int maitre = posix_openpt(O_RDWR | O_NOCTTY);
    if (maitre < 0) GTEST_SKIP() << "no pseudo-terminal here";
    ASSERT_EQ(grantpt(maitre), 0);
    ASSERT_EQ(unlockpt(maitre), 0);
    int esclave = open(ptsname(maitre), O_RDWR | O_NOCTTY);
    ASSERT_GE(esclave, 0);
    {
        EntreeRemplacee remplace(esclave);
        EXPECT_EQ(entree_disponible(), 0);
        ecrit(maitre, "isre");
        usleep(20000);
        EXPECT_EQ(entree_disponible(), 0) << "a terminal hands over whole lines";
        ecrit(maitre, "ady\n");
        usleep(20000);
        EXPECT_NE(entree_disponible(), 0);
        char mot[16] = {};
        ASSERT_EQ(std::fscanf(stdin, "%15s", mot), 1);
        EXPECT_STREQ(mot, "isready");
        EXPECT_EQ(entree_disponible(), 0);
        close(maitre);
        usleep(20000);
        EXPECT_NE(entree_disponible(), 0) << "a terminal that went away counts as waiting";
    }
    close(esclave);
}
