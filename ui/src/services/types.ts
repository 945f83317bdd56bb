// Records as the commands answer and accept them: the stores, settings and
// dashboard records are generated from the C++ descriptions (records/app.ts).
export type * from './records/app';

// Records of later pages, kept loose until their pages are built.
export type Row = Record<string, unknown>;
