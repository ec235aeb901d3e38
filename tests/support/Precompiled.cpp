// The object precompiled headers are built for; nothing of its own.
