// A library that carries an SQLite of its own, as a driver built on a private copy would: the
// one function the library check asks for.
extern "C" const char *sqlite3_libversion() { return "0.0.0-private"; }
