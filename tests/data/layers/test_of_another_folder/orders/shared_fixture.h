// A helper the tests of orders keep for themselves.
