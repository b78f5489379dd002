// Anchor of the shared test-support library; helpers live in files of their own.
