/*
 * Checks that each error subclass puts its own prefix before the message and can be caught as
 * Error, and that a handler for one subclass lets a different one pass.
 */
#include <gtest/gtest.h>

#include "qel/core/error.h"

using namespace qel::util;

namespace {

// Throws an E and catches it through the Error base, so the answer shows the message the subclass
// built.
template <typename E> std::string caught_message(const std::string &text)
{
	try {
		throw E(text);
	}
	catch (Error &e) {
		return e.error_message;
	}
	return "not caught";
}

} // namespace

TEST(Errors, SubclassesPrefixTheirMessageAndAreCaughtAsError)
{
	EXPECT_EQ(caught_message<Error>("x"), "x");
	EXPECT_EQ(caught_message<MemoryError>("x"), "Memory error: x");
	EXPECT_EQ(caught_message<LoadError>("x"), "Load error: x");
	EXPECT_EQ(caught_message<FileNotFoundError>("x"), "File not found: x");
	EXPECT_EQ(caught_message<ParseError>("x"), "Parse error: x");
	EXPECT_EQ(caught_message<GLError>("x"), "OpenGL error: x");
	// A default-constructed Error has an empty message.
	EXPECT_EQ(Error().error_message, "");
}

TEST(Errors, SubclassIsCaughtByItsOwnName)
{
	bool right_handler = false;
	try {
		throw LoadError("a.png");
	}
	catch (FileNotFoundError &) {
	}
	catch (LoadError &e) {
		// Reached only because the FileNotFoundError handler above does not take a LoadError.
		right_handler = e.error_message == "Load error: a.png";
	}
	EXPECT_TRUE(right_handler);
}
