// A search box whose text reaches the page only once typing pauses (or at
// once on Enter and on clearing): a keystroke redraws the box alone, and the
// list behind it is filtered once per pause, whatever its length.
import { Input } from 'antd';
import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { debouncer, SEARCH_DELAY_MS } from '../lib/debounce';

interface SearchBoxProps {
  placeholder: string;
  style?: CSSProperties;
  // Receives the text to search for.
  onSearch: (text: string) => void;
}

export function SearchBox({ placeholder, style, onSearch }: SearchBoxProps) {
  const [text, setText] = useState('');
  const deliver = useRef(onSearch);
  deliver.current = onSearch;
  const [pending] = useState(() => debouncer((value: string) => deliver.current(value), SEARCH_DELAY_MS));
  useEffect(() => () => pending.cancel(), [pending]);

  return (
    <Input.Search
      allowClear
      placeholder={placeholder}
      style={style}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        pending.push(event.target.value);
      }}
      onSearch={(value) => {
        // Enter, the search button and the clear button apply the text without waiting.
        pending.cancel();
        setText(value);
        deliver.current(value);
      }}
    />
  );
}
