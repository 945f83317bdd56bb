import PageEmpty from '../components/PageEmpty';

export default function Page() {
  return <PageEmpty />;
}
